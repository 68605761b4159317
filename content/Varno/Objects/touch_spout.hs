<InteractiveObject>
    <!-- a spout that pours while touched: larger than an open spout, so a
         pointer finds it, with a red button on its body to be held down and
         the valve that turns open while it is -->
    <Shapes>
        <Shape>
            <Point pos="-3 -3"/>
            <Point pos="-3 3"/>
            <Point pos="3 3"/>
            <Point pos="3 -3"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/spout.xml" gridSize="6 6"/>
        <Sprite filename="/Varno/Sprites/valve.xml" pos="0 -0.6" gridSize="4.4 1" drawLayer="mid"/>
        <Sprite filename="/Varno/Sprites/temperature_ray_button.xml" pos="0 1.4" gridSize="3 3" drawLayer="mid"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="spout"/>
        <Property name="OffsetToMouth" value="0 -4"/>
        <Property name="ExpulsionAngle" value="-90"/>
        <Property name="ExpulsionAngleVariation" value="8"/>
        <Property name="OffsetVariation" value="0.5"/>
        <Property name="ParticleSpeed" value="2"/>
        <Property name="ParticlesPerSecond" value="8"/>
        <Property name="ValveIndex" value="1"/>
        <Property name="SpoutType" value="touchspout"/>
    </DefaultProperties>
</InteractiveObject>
