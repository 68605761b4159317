<InteractiveObject>
    <!-- a mirror: a plank whose upper face (the polygon's second edge)
         reflects a temperature ray's beam; the rest of it stops the beam -->
    <Shapes>
        <Shape>
            <Point pos="-4 -0.8"/>
            <Point pos="-4 0.8"/>
            <Point pos="4 0.8"/>
            <Point pos="4 -0.8"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/mirror.xml" pos="0 -0.1" gridSize="8 2.6"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="mirror"/>
        <Property name="MirrorShapeIndex" value="0"/>
        <Property name="MirrorStartPoint" value="1"/>
        <Property name="MirrorPointCount" value="1"/>
    </DefaultProperties>
</InteractiveObject>
