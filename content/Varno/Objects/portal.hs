<InteractiveObject>
    <!-- the portal: the door guide marks where its doors stand, hidden once they do -->
    <Shapes>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/door_frame.xml" gridSize="10 14"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="portal"/>
        <Property name="DoorGuideSpriteIndex" value="0"/>
        <Property name="FluidsCollide" value="0"/>
    </DefaultProperties>
</InteractiveObject>
