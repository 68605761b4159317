<InteractiveObject>
    <!-- a bomb: a round shell the fluid lights, its burst drawn over it -->
    <Shapes>
        <Shape>
            <Point pos="0 2"/>
            <Point pos="1.414 1.414"/>
            <Point pos="2 0"/>
            <Point pos="1.414 -1.414"/>
            <Point pos="0 -2"/>
            <Point pos="-1.414 -1.414"/>
            <Point pos="-2 0"/>
            <Point pos="-1.414 1.414"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/bomb.xml" pos="0 0.36" gridSize="6 6"/>
    </Sprites>
    <DefaultProperties>
        <Property name="BlastRadius" value="15"/>
        <Property name="BlastPower" value="4000"/>
    </DefaultProperties>
</InteractiveObject>
