<InteractiveObject>
    <!-- a poison star seed, built in place of star.hs on a level whose
         challenge asks for them: it fills with black ooze, and water kills it -->
    <Shapes>
        <Shape>
            <Point pos="0 1.4"/>
            <Point pos="1.35 0.45"/>
            <Point pos="0.95 -1.1"/>
            <Point pos="0.4 -1.45"/>
            <Point pos="-0.4 -1.45"/>
            <Point pos="-0.95 -1.1"/>
            <Point pos="-1.35 0.45"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/star_poison_rays.xml" gridSize="4.4 4.4"/>
        <Sprite filename="/Varno/Sprites/star_halo.xml" gridSize="3.8 3.8"/>
        <Sprite filename="/Varno/Sprites/star_poison_fill.xml" gridSize="3 3" drawLayer="front"/>
        <Sprite filename="/Varno/Sprites/star_overlay.xml" gridSize="3 3" drawLayer="front"/>
        <Sprite filename="/Varno/Sprites/star_vortex.xml" gridSize="3.5 3.5"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="star"/>
        <Property name="AllowedFluid" value="blackooze"/>
        <Property name="IgnoreFluid" value="steam"/>
        <Property name="NumParticlesToHatch" value="5"/>
        <Property name="FillTexture" value="/Varno/Textures/seed_ooze_tile.png"/>
        <Property name="VortexSpriteIndex" value="4"/>
    </DefaultProperties>
</InteractiveObject>
