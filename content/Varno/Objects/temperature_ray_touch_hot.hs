<InteractiveObject>
    <!-- a touch hot ray: the emitter with a button the player presses to
         switch the beam on and off; it also switches off after an effect -->
    <Shapes>
        <Shape>
            <Point pos="-2.6 -3"/>
            <Point pos="-2.6 1.8"/>
            <Point pos="2.6 1.8"/>
            <Point pos="2.6 -3"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/temperature_ray_hot.xml" pos="0 0.5" gridSize="6.4 6.4"/>
        <Sprite filename="/Varno/Sprites/temperature_ray_button.xml" pos="0 -1" gridSize="2.8 2.8" drawLayer="mid"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="temperatureray"/>
        <Property name="TemperatureType" value="hot"/>
        <Property name="RayBeamType" value="touch"/>
        <Property name="RayStartOffset" value="0 2.6"/>
        <Property name="RayAngle" value="90"/>
        <Property name="RayIndex" value="0"/>
        <Property name="ButtonIndex" value="1"/>
        <Property name="ImpactSprite" value="/Varno/Sprites/temperature_ray_impact.xml"/>
    </DefaultProperties>
</InteractiveObject>
