<InteractiveObject>
    <!-- an icicle under a ledge: steam that touches it is taken in and drips
         from its tip as water; the glow (sprite 0) pulses under its body -->
    <Shapes>
        <Shape>
            <Point pos="-4 -3"/>
            <Point pos="-4 3"/>
            <Point pos="4 3"/>
            <Point pos="4 -3"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/icicle_glow.xml" gridSize="12 12"/>
        <Sprite filename="/Varno/Sprites/icicle.xml" gridSize="8 8"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="icyhot"/>
        <Property name="TemperatureType" value="cold"/>
        <Property name="ObjectType" value="icicle"/>
        <Property name="SpawnOffset0" value="0 -5"/>
        <Property name="OffsetVariation" value="0.4"/>
        <Property name="ParticlesPerSecond" value="6"/>
        <Property name="ParticleSpeed" value="2"/>
    </DefaultProperties>
</InteractiveObject>
