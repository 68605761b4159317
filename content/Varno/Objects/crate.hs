<InteractiveObject>
    <!-- a plain crate: touch sprites and a pumped gear -->
    <Shapes>
        <Shape>
            <Point pos="-2 -2"/>
            <Point pos="-2 2"/>
            <Point pos="2 2"/>
            <Point pos="2 -2"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/crate.xml" gridSize="4 4"/>
        <Sprite filename="/Varno/Sprites/gear.xml" pos="0 2.4" gridSize="1.6 1.6"/>
    </Sprites>
    <DefaultProperties>
        <Property name="TouchSprites" value="0"/>
        <Property name="PumpIndices" value="1"/>
        <Property name="Draggable" value="1"/>
        <Property name="Interactive" value="1"/>
    </DefaultProperties>
</InteractiveObject>
