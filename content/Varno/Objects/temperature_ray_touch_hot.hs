<InteractiveObject>
    <!-- a touch hot ray: the emitter with a button the player presses to
         switch the beam on and off; it also switches off after an effect. It is
         drawn larger than the one-shot rays, so that its button is found and
         hit with a television's pointer -->
    <Shapes>
        <Shape>
            <Point pos="-4.6 -5.3"/>
            <Point pos="-4.6 3.2"/>
            <Point pos="4.6 3.2"/>
            <Point pos="4.6 -5.3"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/temperature_ray_hot.xml" pos="0 0.9" gridSize="11.2 11.2"/>
        <Sprite filename="/Varno/Sprites/temperature_ray_button.xml" pos="0 -1.8" gridSize="7.2 7.2" drawLayer="mid"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="temperatureray"/>
        <Property name="TemperatureType" value="hot"/>
        <Property name="RayBeamType" value="touch"/>
        <Property name="RayStartOffset" value="0 4.6"/>
        <Property name="RayAngle" value="90"/>
        <Property name="RayIndex" value="0"/>
        <Property name="ButtonIndex" value="1"/>
        <Property name="ImpactSprite" value="/Varno/Sprites/temperature_ray_impact.xml"/>
    </DefaultProperties>
</InteractiveObject>
