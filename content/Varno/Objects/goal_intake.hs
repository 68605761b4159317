<InteractiveObject>
    <!-- a forwarding intake with a vacuum zone above its mouth -->
    <Shapes>
        <Shape>
            <Point pos="-3 -1"/>
            <Point pos="-3 1"/>
            <Point pos="3 1"/>
            <Point pos="3 -1"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/intake.xml" gridSize="6 2"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="spout"/>
        <Property name="SpoutType" value="forwarder"/>
        <Property name="VacuumOn" value="1"/>
        <Property name="VacuumMaxD" value="8"/>
        <Property name="VacuumBaseAngle" value="90"/>
        <Property name="VacuumCenterOffsetA" value="-2 1"/>
        <Property name="VacuumCenterOffsetB" value="2 1"/>
    </DefaultProperties>
</InteractiveObject>
