<InteractiveObject>
    <!-- a floating cork: twelve point masses, drawn as a mesh over them -->
    <Shapes>
        <Shape>
            <Point pos="0 2"/>
            <Point pos="1 1.732"/>
            <Point pos="1.732 1"/>
            <Point pos="2 0"/>
            <Point pos="1.732 -1"/>
            <Point pos="1 -1.732"/>
            <Point pos="0 -2"/>
            <Point pos="-1 -1.732"/>
            <Point pos="-1.732 -1"/>
            <Point pos="-2 0"/>
            <Point pos="-1.732 1"/>
            <Point pos="-1 1.732"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/floater.xml" gridSize="4 4" visible="false"/>
    </Sprites>
    <!-- one texture coordinate per point mass, then the centre -->
    <UVs>
        <UV pos="0.5 0"/>
        <UV pos="0.75 0.067"/>
        <UV pos="0.933 0.25"/>
        <UV pos="1 0.5"/>
        <UV pos="0.933 0.75"/>
        <UV pos="0.75 0.933"/>
        <UV pos="0.5 1"/>
        <UV pos="0.25 0.933"/>
        <UV pos="0.067 0.75"/>
        <UV pos="0 0.5"/>
        <UV pos="0.067 0.25"/>
        <UV pos="0.25 0.067"/>
        <UV pos="0.5 0.5"/>
    </UVs>
    <!-- a strip round the centre (index 12): rim, centre, next rim, ... -->
    <VertIndices>
        <Vert index="0"/>
        <Vert index="12"/>
        <Vert index="1"/>
        <Vert index="12"/>
        <Vert index="2"/>
        <Vert index="12"/>
        <Vert index="3"/>
        <Vert index="12"/>
        <Vert index="4"/>
        <Vert index="12"/>
        <Vert index="5"/>
        <Vert index="12"/>
        <Vert index="6"/>
        <Vert index="12"/>
        <Vert index="7"/>
        <Vert index="12"/>
        <Vert index="8"/>
        <Vert index="12"/>
        <Vert index="9"/>
        <Vert index="12"/>
        <Vert index="10"/>
        <Vert index="12"/>
        <Vert index="11"/>
        <Vert index="12"/>
        <Vert index="0"/>
    </VertIndices>
    <DefaultProperties>
        <Property name="Type" value="floater"/>
        <Property name="PointMass" value="1"/>
        <Property name="InternalSpring0" value="0 6 200 1"/>
        <Property name="InternalSpring1" value="3 9 200 1"/>
    </DefaultProperties>
</InteractiveObject>
