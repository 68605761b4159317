<InteractiveObject>
    <!-- the balloon's goal: a hood (polygon 0) and, under its mouth, the trigger
         (polygon 1) that swallows fluid and tells of a balloon -->
    <Shapes>
        <Shape>
            <Point pos="-6 -2"/>
            <Point pos="-2 3"/>
            <Point pos="2 3"/>
            <Point pos="6 -2"/>
        </Shape>
        <Shape>
            <Point pos="-10 -6"/>
            <Point pos="-10 -2"/>
            <Point pos="10 -2"/>
            <Point pos="10 -6"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/puffwick_vacuum.xml" pos="0 0.5" gridSize="12 5"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="puffwickvacuum"/>
        <Property name="TriggerShapeIndex" value="1"/>
    </DefaultProperties>
</InteractiveObject>
