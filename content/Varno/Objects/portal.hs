<InteractiveObject>
    <!-- the portal: the door guide behind its doors -->
    <Shapes>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/door_frame.xml" gridSize="5 7" isBackground="true"/>
    </Sprites>
    <DefaultProperties>
        <Property name="DoorGuideSpriteIndex" value="0"/>
        <Property name="FluidsCollide" value="0"/>
    </DefaultProperties>
</InteractiveObject>
