<InteractiveObject>
    <!-- a particlinator: idle, shoot and break pieces -->
    <Shapes>
        <Shape>
            <Point pos="-2 -2"/>
            <Point pos="-2 2"/>
            <Point pos="2 2"/>
            <Point pos="2 -2"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/particlinator.xml" gridSize="4 4"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="spout"/>
        <Property name="SpoutType" value="particlinator"/>
        <Property name="ParticlinatorSprites" value="0"/>
        <Property name="IdleAnimation" value="IDLE"/>
        <Property name="ShootAnimation" value="SHOOT"/>
        <Property name="BreakAnimation" value="BREAK"/>
    </DefaultProperties>
</InteractiveObject>
