<InteractiveObject>
    <!-- the visible rail of a swinging object: the World hands it the motor
         path, read as Bezier control points; fluid passes through it -->
    <Shapes>
        <Shape>
            <Point pos="0 -0.6"/>
            <Point pos="0 0.6"/>
            <Point pos="0.2 0"/>
        </Shape>
    </Shapes>
    <DefaultProperties>
        <!-- made by the World for a motor path, never placed by hand -->
        <Property name="IgnoreInEditorObjectSelect" value="1"/>
        <Property name="PipeType" value="smooth"/>
        <Property name="PipeWidth" value="1.2"/>
        <Property name="GenerateCollision" value="0"/>
        <Property name="Smooth_SegmentsPerCurve" value="10"/>
        <Property name="Smooth_Texture" value="/Varno/Textures/pipes_texture.png"/>
    </DefaultProperties>
</InteractiveObject>
