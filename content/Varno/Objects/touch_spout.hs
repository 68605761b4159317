<InteractiveObject>
    <!-- a spout that pours while touched -->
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
    </Sprites>
    <DefaultProperties>
        <Property name="OffsetToMouth" value="0 -1.4"/>
        <Property name="ExpulsionAngle" value="-90"/>
        <Property name="ExpulsionAngleVariation" value="8"/>
        <Property name="OffsetVariation" value="0.25"/>
        <Property name="ParticleSpeed" value="2"/>
        <Property name="ParticlesPerSecond" value="8"/>
        <Property name="SpoutType" value="touchspout"/>
    </DefaultProperties>
</InteractiveObject>
