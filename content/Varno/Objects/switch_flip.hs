<InteractiveObject>
    <!-- a flip switch: the plate, and its lever that the first drop on the
         cap above it throws for good -->
    <Shapes>
        <Shape>
            <Point pos="-1.5 -1.5"/>
            <Point pos="-1.5 1"/>
            <Point pos="1.5 1"/>
            <Point pos="1.5 -1.5"/>
        </Shape>
        <Shape>
            <Point pos="-1.2 1"/>
            <Point pos="-1.2 1.8"/>
            <Point pos="1.2 1.8"/>
            <Point pos="1.2 1"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/switch_plate.xml" gridSize="3 3"/>
        <Sprite filename="/Varno/Sprites/switch_lever.xml" pos="0 1" gridSize="2 2" drawLayer="mid"/>
    </Sprites>
    <DefaultProperties>
        <Property name="SwitchType" value="flip"/>
        <Property name="SpoutCollisionIndex" value="1"/>
    </DefaultProperties>
</InteractiveObject>
