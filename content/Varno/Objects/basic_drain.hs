<InteractiveObject>
    <!-- a drain; the world cuts a hole for its name -->
    <Shapes>
        <Shape>
            <Point pos="-2 -1"/>
            <Point pos="-2 1"/>
            <Point pos="2 1"/>
            <Point pos="2 -1"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/drain.xml" gridSize="4 2"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="spout"/>
        <Property name="DrainSprite" value="0"/>
        <Property name="SpoutType" value="drain"/>
    </DefaultProperties>
</InteractiveObject>
