<InteractiveObject>
    <!-- the balloon's goal: a hood (polygon 0) and, under its mouth, the trigger
         (polygon 1) that swallows fluid and tells of a balloon -->
    <Shapes>
        <Shape>
            <Point pos="-3 -1"/>
            <Point pos="-1 1.5"/>
            <Point pos="1 1.5"/>
            <Point pos="3 -1"/>
        </Shape>
        <Shape>
            <Point pos="-5 -3"/>
            <Point pos="-5 -1"/>
            <Point pos="5 -1"/>
            <Point pos="5 -3"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/puffwick_vacuum.xml" pos="0 0.25" gridSize="6 2.5"/>
    </Sprites>
    <DefaultProperties>
        <Property name="TriggerShapeIndex" value="1"/>
    </DefaultProperties>
</InteractiveObject>
