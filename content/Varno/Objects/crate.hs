<InteractiveObject>
    <!-- a plain crate: touch sprites and a pumped gear -->
    <Shapes>
        <Shape>
            <Point pos="-1 -1"/>
            <Point pos="-1 1"/>
            <Point pos="1 1"/>
            <Point pos="1 -1"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/crate.xml" gridSize="2 2"/>
        <Sprite filename="/Varno/Sprites/gear.xml" pos="0 1.2" gridSize="0.8 0.8"/>
    </Sprites>
    <DefaultProperties>
        <Property name="TouchSprites" value="0"/>
        <Property name="PumpIndices" value="1"/>
        <Property name="Draggable" value="1"/>
        <Property name="Interactive" value="1"/>
    </DefaultProperties>
</InteractiveObject>
