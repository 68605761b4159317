<InteractiveObject>
    <!-- a drain; the world cuts a hole for its name -->
    <Shapes>
        <Shape>
            <Point pos="-1 -0.5"/>
            <Point pos="-1 0.5"/>
            <Point pos="1 0.5"/>
            <Point pos="1 -0.5"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/drain.xml" gridSize="2 1"/>
    </Sprites>
    <DefaultProperties>
        <Property name="DrainSprite" value="0"/>
        <Property name="SpoutType" value="drain"/>
    </DefaultProperties>
</InteractiveObject>
