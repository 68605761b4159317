<InteractiveObject>
    <!-- a segmented pipe: straight pieces between the level's "PathPoints";
         the one shape is a stand-in that the path's outline replaces -->
    <Shapes>
        <Shape>
            <Point pos="0 -1.8"/>
            <Point pos="0 1.8"/>
            <Point pos="0.2 0"/>
        </Shape>
    </Shapes>
    <DefaultProperties>
        <Property name="Type" value="pipe"/>
        <Property name="PipeType" value="segmented"/>
        <Property name="PipeWidth" value="3.6"/>
        <Property name="GenerateCollision" value="1"/>
        <Property name="SegmentedSprite_StraightName" value="/Varno/Textures/pipes_texture.png"/>
        <Property name="SegmentedSprite_CornerScaleFactor" value="3.5"/>
        <!-- collars by corner angle (180 straight, 90 a right turn); "-" lays none -->
        <Property name="SegmentedCorners" value="45:/Varno/Textures/pipe_elbow_45,90:/Varno/Textures/pipe_elbow_90,135:/Varno/Textures/pipe_elbow_135,180:-"/>
        <Property name="SegmentedSpritesAreForeground" value="1"/>
        <Property name="FluidsCollide" value="1"/>
    </DefaultProperties>
</InteractiveObject>
