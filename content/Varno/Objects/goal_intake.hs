<InteractiveObject>
    <!-- a forwarding intake with a vacuum zone above its mouth -->
    <Shapes>
        <Shape>
            <Point pos="-1.5 -0.5"/>
            <Point pos="-1.5 0.5"/>
            <Point pos="1.5 0.5"/>
            <Point pos="1.5 -0.5"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/intake.xml" gridSize="3 1"/>
    </Sprites>
    <DefaultProperties>
        <Property name="SpoutType" value="forwarder"/>
        <Property name="VacuumOn" value="1"/>
        <Property name="VacuumMaxD" value="4"/>
        <Property name="VacuumBaseAngle" value="90"/>
        <Property name="VacuumCenterOffsetA" value="-1 0.5"/>
        <Property name="VacuumCenterOffsetB" value="1 0.5"/>
    </DefaultProperties>
</InteractiveObject>
