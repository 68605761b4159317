<InteractiveObject>
    <!-- a fan blowing to its right: its housing (polygon 0, the mouth its
         first edge), blades that spin up while it runs and a turning gear -->
    <Shapes>
        <Shape>
            <Point pos="3 4"/>
            <Point pos="3 -4"/>
            <Point pos="-3 -4"/>
            <Point pos="-3 4"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/fan_housing.xml" gridSize="8 8"/>
        <Sprite filename="/Varno/Sprites/fan_blades.xml" gridSize="7 7" drawLayer="mid"/>
        <Sprite filename="/Varno/Sprites/fan_gear.xml" pos="-2.5 -3" gridSize="3 3" drawLayer="front"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="fan"/>
        <Property name="Fans" value="1"/>
        <Property name="Gears" value="2"/>
        <Property name="VacuumCenterOffsetA" value="3 3"/>
        <Property name="VacuumCenterOffsetB" value="3 -3"/>
        <Property name="VacuumMaxD" value="40"/>
        <Property name="VacuumMinAngle" value="-10"/>
        <Property name="VacuumMaxAngle" value="10"/>
        <Property name="VacuumForce" value="40"/>
        <Property name="VacuumMaxForce" value="120"/>
        <Property name="VacuumBlows" value="1"/>
        <Property name="VacuumOn" value="1"/>
    </DefaultProperties>
</InteractiveObject>
