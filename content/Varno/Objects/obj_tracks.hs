<InteractiveObject>
    <!-- the visible rail of an object that moves along a motor path of straight
         pieces: the World hands it the path; fluid passes through it -->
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
        <Property name="PipeType" value="segmented"/>
        <Property name="PipeWidth" value="1.2"/>
        <Property name="GenerateCollision" value="0"/>
        <Property name="SegmentedSprite_StraightName" value="/Varno/Textures/pipes_texture.png"/>
        <Property name="SegmentedSpritesAreForeground" value="0"/>
        <!-- a stud at both ends and every joint -->
        <Property name="SegmentedSpritesAddEndcaps" value="1"/>
        <Property name="SegmentedSprite_CornerScaleFactor" value="2"/>
        <Property name="SegmentedCorners" value="180:/Varno/Textures/track_stud"/>
    </DefaultProperties>
</InteractiveObject>
