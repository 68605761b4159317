<InteractiveObject>
    <!-- a grate of iron bars: black ooze never passes, other fluids as listed -->
    <Shapes>
        <Shape>
            <Point pos="-6 -1"/>
            <Point pos="-6 1"/>
            <Point pos="6 1"/>
            <Point pos="6 -1"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/grate.xml" gridSize="12 6"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="grate"/>
    </DefaultProperties>
</InteractiveObject>
