<InteractiveObject>
    <!-- an open spout with its valve -->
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
        <Sprite filename="/Varno/Sprites/valve.xml" pos="0 0.4" gridSize="3.2 0.8" drawLayer="mid"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="spout"/>
        <Property name="OffsetToMouth" value="0 -2.8"/>
        <Property name="ExpulsionAngle" value="-90"/>
        <Property name="ExpulsionAngleVariation" value="8"/>
        <Property name="OffsetVariation" value="0.5"/>
        <Property name="ParticleSpeed" value="2"/>
        <Property name="ParticlesPerSecond" value="8"/>
        <Property name="ValveIndex" value="1"/>
        <Property name="SpoutType" value="openspout"/>
    </DefaultProperties>
</InteractiveObject>
