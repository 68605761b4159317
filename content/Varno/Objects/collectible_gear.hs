<InteractiveObject>
    <!-- a buried gear: the halo spins behind it; uncovered it wobbles, then pulses -->
    <Shapes>
        <Shape>
            <Point pos="-2.5 -2.5"/>
            <Point pos="-2.5 2.5"/>
            <Point pos="2.5 2.5"/>
            <Point pos="2.5 -2.5"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/collectible_halo.xml" gridSize="7 7" isBackground="true"/>
        <Sprite filename="/Varno/Sprites/collectible_gear.xml" gridSize="5 5" isBackground="true"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="collectible"/>
        <Property name="FluidsCollide" value="0"/>
    </DefaultProperties>
</InteractiveObject>
