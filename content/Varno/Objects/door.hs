<InteractiveObject>
    <!-- a portal door: the frame, the door slab (CLOSED, OPEN) and two light markers -->
    <Shapes>
        <Shape>
            <Point pos="-2 -3"/>
            <Point pos="-2 3"/>
            <Point pos="2 3"/>
            <Point pos="2 -3"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/door_frame.xml" gridSize="4 6"/>
        <Sprite filename="/Varno/Sprites/door.xml" gridSize="3.4 5.4"/>
        <Sprite filename="/Varno/Sprites/door_light.xml" pos="-1 2.5" gridSize="0.6 0.6" drawLayer="front"/>
        <Sprite filename="/Varno/Sprites/door_light.xml" pos="1 -2" gridSize="0.6 0.6" drawLayer="front"/>
    </Sprites>
    <DefaultProperties>
        <Property name="DoorSpriteIndex" value="1"/>
        <Property name="DoorFrameIndex" value="0"/>
        <Property name="LightUpperLeft" value="2"/>
        <Property name="LightLowerRight" value="3"/>
        <Property name="FluidsCollide" value="0"/>
    </DefaultProperties>
</InteractiveObject>
