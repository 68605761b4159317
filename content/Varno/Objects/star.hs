<InteractiveObject>
    <!-- a star seed: spinning rays and a halo behind, the fill sprite the
         fluid rises in, its shine over it, and the teleport vortex -->
    <Shapes>
        <Shape>
            <Point pos="0 1.4"/>
            <Point pos="1.35 0.45"/>
            <Point pos="0.85 -1.15"/>
            <Point pos="-0.85 -1.15"/>
            <Point pos="-1.35 0.45"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/star_rays.xml" gridSize="4.4 4.4"/>
        <Sprite filename="/Varno/Sprites/star_halo.xml" gridSize="3.8 3.8"/>
        <Sprite filename="/Varno/Sprites/star_fill.xml" gridSize="3 3" drawLayer="front"/>
        <Sprite filename="/Varno/Sprites/star_overlay.xml" gridSize="3 3" drawLayer="front"/>
        <Sprite filename="/Varno/Sprites/star_vortex.xml" gridSize="3.5 3.5"/>
    </Sprites>
    <DefaultProperties>
        <Property name="AllowedFluid" value="water"/>
        <Property name="IgnoreFluid" value="steam"/>
        <Property name="NumParticlesToHatch" value="5"/>
        <Property name="VortexSpriteIndex" value="4"/>
    </DefaultProperties>
</InteractiveObject>
