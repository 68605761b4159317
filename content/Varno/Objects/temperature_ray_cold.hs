<InteractiveObject>
    <!-- a one-shot cold ray: an emitter whose nozzle points along its own y
         axis; it shoots from creation until its beam has had an effect -->
    <Shapes>
        <Shape>
            <Point pos="-2.6 -3"/>
            <Point pos="-2.6 1.8"/>
            <Point pos="2.6 1.8"/>
            <Point pos="2.6 -3"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/temperature_ray_cold.xml" pos="0 0.5" gridSize="6.4 6.4"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="temperatureray"/>
        <Property name="TemperatureType" value="cold"/>
        <Property name="RayBeamType" value="oneshot"/>
        <Property name="RayStartOffset" value="0 2.6"/>
        <Property name="RayAngle" value="90"/>
        <Property name="RayIndex" value="0"/>
        <Property name="ImpactSprite" value="/Varno/Sprites/temperature_ray_impact.xml"/>
    </DefaultProperties>
</InteractiveObject>
