<InteractiveObject>
    <!-- a flip switch: the plate, and its lever that the first drop on the
         cap above it throws for good -->
    <Shapes>
        <Shape>
            <Point pos="-3 -3"/>
            <Point pos="-3 2"/>
            <Point pos="3 2"/>
            <Point pos="3 -3"/>
        </Shape>
        <Shape>
            <Point pos="-2.4 2"/>
            <Point pos="-2.4 3.6"/>
            <Point pos="2.4 3.6"/>
            <Point pos="2.4 2"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/switch_plate.xml" gridSize="6 6"/>
        <Sprite filename="/Varno/Sprites/switch_lever.xml" pos="0 2" gridSize="4 4" drawLayer="mid"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="switch"/>
        <Property name="SwitchType" value="flip"/>
        <Property name="SpoutCollisionIndex" value="1"/>
    </DefaultProperties>
</InteractiveObject>
