<InteractiveObject>
    <!-- a mirror stopper: a framed pane that holds fluid back like any solid
         object but lets a temperature ray's beam straight through -->
    <Shapes>
        <Shape>
            <Point pos="-1.2 -4"/>
            <Point pos="-1.2 4"/>
            <Point pos="1.2 4"/>
            <Point pos="1.2 -4"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/mirror_stopper.xml" gridSize="2.4 8"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="mirror_stopper"/>
    </DefaultProperties>
</InteractiveObject>
