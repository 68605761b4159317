<InteractiveObject>
    <!-- a star seed: spinning rays and a halo behind, the fill sprite the
         fluid rises in, its shine over it, and the teleport vortex;
         its foot follows the fill's circle down to the lower edge drawn, so
         a film running under the circle counts -->
    <Shapes>
        <Shape>
            <Point pos="0 2.8"/>
            <Point pos="2.7 0.9"/>
            <Point pos="1.9 -2.2"/>
            <Point pos="0.8 -2.9"/>
            <Point pos="-0.8 -2.9"/>
            <Point pos="-1.9 -2.2"/>
            <Point pos="-2.7 0.9"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/star_rays.xml" gridSize="8.8 8.8"/>
        <Sprite filename="/Varno/Sprites/star_halo.xml" gridSize="7.6 7.6"/>
        <Sprite filename="/Varno/Sprites/star_fill.xml" gridSize="6 6" drawLayer="front"/>
        <Sprite filename="/Varno/Sprites/star_overlay.xml" gridSize="6 6" drawLayer="front"/>
        <Sprite filename="/Varno/Sprites/star_vortex.xml" gridSize="7 7"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="star"/>
        <Property name="AllowedFluid" value="water"/>
        <Property name="IgnoreFluid" value="steam"/>
        <Property name="NumParticlesToHatch" value="5"/>
        <Property name="VortexSpriteIndex" value="4"/>
    </DefaultProperties>
</InteractiveObject>
