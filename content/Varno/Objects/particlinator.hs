<InteractiveObject>
    <!-- a particlinator: idle, shoot and break pieces -->
    <Shapes>
        <Shape>
            <Point pos="-1 -1"/>
            <Point pos="-1 1"/>
            <Point pos="1 1"/>
            <Point pos="1 -1"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/particlinator.xml" gridSize="2 2"/>
    </Sprites>
    <DefaultProperties>
        <Property name="SpoutType" value="particlinator"/>
        <Property name="ParticlinatorSprites" value="0"/>
    </DefaultProperties>
</InteractiveObject>
