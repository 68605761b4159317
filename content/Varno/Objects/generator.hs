<InteractiveObject>
    <!-- a generator with its gear -->
    <Shapes>
        <Shape>
            <Point pos="-1.5 -1.5"/>
            <Point pos="-1.5 1.5"/>
            <Point pos="1.5 1.5"/>
            <Point pos="1.5 -1.5"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/generator.xml" gridSize="3 3"/>
        <Sprite filename="/Varno/Sprites/gear.xml" pos="0 0.6" gridSize="1.4 1.4" drawLayer="front"/>
    </Sprites>
    <DefaultProperties>
        <Property name="GeneratorSprites" value="0"/>
        <Property name="GearIndex" value="1"/>
        <Property name="GearSpriteIndex" value="1"/>
        <Property name="FluidsCollide" value="0"/>
    </DefaultProperties>
</InteractiveObject>
