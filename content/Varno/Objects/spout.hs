<InteractiveObject>
    <!-- an open spout with its valve -->
    <Shapes>
        <Shape>
            <Point pos="-1 -1"/>
            <Point pos="-1 1"/>
            <Point pos="1 1"/>
            <Point pos="1 -1"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/spout.xml" gridSize="2 2"/>
        <Sprite filename="/Varno/Sprites/valve.xml" pos="0 0.2" gridSize="1.6 0.4" drawLayer="mid"/>
    </Sprites>
    <DefaultProperties>
        <Property name="OffsetToMouth" value="0 -1.4"/>
        <Property name="ExpulsionAngle" value="-90"/>
        <Property name="ExpulsionAngleVariation" value="8"/>
        <Property name="OffsetVariation" value="0.25"/>
        <Property name="ParticleSpeed" value="2"/>
        <Property name="ParticlesPerSecond" value="8"/>
        <Property name="ValveIndex" value="1"/>
        <Property name="SpoutType" value="openspout"/>
    </DefaultProperties>
</InteractiveObject>
