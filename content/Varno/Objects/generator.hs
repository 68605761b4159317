<InteractiveObject>
    <!-- a generator with its gear -->
    <Shapes>
        <Shape>
            <Point pos="-3 -3"/>
            <Point pos="-3 3"/>
            <Point pos="3 3"/>
            <Point pos="3 -3"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/generator.xml" gridSize="6 6"/>
        <Sprite filename="/Varno/Sprites/gear.xml" pos="0 1.2" gridSize="2.8 2.8" drawLayer="front"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="generator"/>
        <Property name="GeneratorSprites" value="0"/>
        <Property name="GearIndex" value="1"/>
        <Property name="GearSpriteIndex" value="1"/>
        <Property name="FluidsCollide" value="0"/>
    </DefaultProperties>
</InteractiveObject>
