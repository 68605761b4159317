<InteractiveObject>
    <!-- an area the level covers with algae when it loads -->
    <Shapes>
        <Shape>
            <Point pos="-4 -4"/>
            <Point pos="-4 4"/>
            <Point pos="4 4"/>
            <Point pos="4 -4"/>
        </Shape>
    </Shapes>
    <DefaultProperties>
        <Property name="Type" value="algaehider"/>
        <Property name="AlgaeCount" value="40"/>
    </DefaultProperties>
</InteractiveObject>
