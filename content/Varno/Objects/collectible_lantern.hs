<InteractiveObject>
    <!-- a buried lantern: the halo spins behind it; uncovered it wobbles, then pulses -->
    <Shapes>
        <Shape>
            <Point pos="-1.25 -1.25"/>
            <Point pos="-1.25 1.25"/>
            <Point pos="1.25 1.25"/>
            <Point pos="1.25 -1.25"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/collectible_halo.xml" gridSize="3.5 3.5" isBackground="true"/>
        <Sprite filename="/Varno/Sprites/collectible_lantern.xml" gridSize="2.5 2.5" isBackground="true"/>
    </Sprites>
    <DefaultProperties>
        <Property name="FluidsCollide" value="0"/>
    </DefaultProperties>
</InteractiveObject>
