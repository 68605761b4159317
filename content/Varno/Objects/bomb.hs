<InteractiveObject>
    <!-- a bomb: a round shell the fluid lights, its burst drawn over it -->
    <Shapes>
        <Shape>
            <Point pos="0 2.6"/>
            <Point pos="1.838 1.838"/>
            <Point pos="2.6 0"/>
            <Point pos="1.838 -1.838"/>
            <Point pos="0 -2.6"/>
            <Point pos="-1.838 -1.838"/>
            <Point pos="-2.6 0"/>
            <Point pos="-1.838 1.838"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/bomb.xml" pos="0 0.48" gridSize="8 8"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="bomb"/>
        <Property name="BlastRadius" value="15"/>
        <Property name="BlastPower" value="4000"/>
    </DefaultProperties>
</InteractiveObject>
