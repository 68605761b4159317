<InteractiveObject>
    <!-- a spout that pours while touched -->
    <Shapes>
        <Shape>
            <Point pos="-2 -2"/>
            <Point pos="-2 2"/>
            <Point pos="2 2"/>
            <Point pos="2 -2"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/spout.xml" gridSize="4 4"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="spout"/>
        <Property name="OffsetToMouth" value="0 -2.8"/>
        <Property name="ExpulsionAngle" value="-90"/>
        <Property name="ExpulsionAngleVariation" value="8"/>
        <Property name="OffsetVariation" value="0.5"/>
        <Property name="ParticleSpeed" value="2"/>
        <Property name="ParticlesPerSecond" value="8"/>
        <Property name="SpoutType" value="touchspout"/>
    </DefaultProperties>
</InteractiveObject>
