<InteractiveObject>
    <!-- a portal door: the frame, the door slab (CLOSED, OPEN) and two light markers -->
    <Shapes>
        <Shape>
            <Point pos="-4 -6"/>
            <Point pos="-4 6"/>
            <Point pos="4 6"/>
            <Point pos="4 -6"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/door_frame.xml" gridSize="8 12"/>
        <Sprite filename="/Varno/Sprites/door.xml" gridSize="6.8 10.8"/>
        <Sprite filename="/Varno/Sprites/door_light.xml" pos="-2 5" gridSize="1.2 1.2" drawLayer="front"/>
        <Sprite filename="/Varno/Sprites/door_light.xml" pos="2 -4" gridSize="1.2 1.2" drawLayer="front"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="door"/>
        <Property name="DoorSpriteIndex" value="1"/>
        <Property name="DoorFrameIndex" value="0"/>
        <Property name="LightUpperLeft" value="2"/>
        <Property name="LightLowerRight" value="3"/>
        <Property name="FluidsCollide" value="0"/>
    </DefaultProperties>
</InteractiveObject>
