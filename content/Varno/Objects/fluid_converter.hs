<InteractiveObject>
    <!-- a fluid converter: the drum, its handle (pulled about the drum's
         centre) and one window per fluid, of which the current one shows -->
    <Shapes>
        <Shape>
            <Point pos="-3 -3"/>
            <Point pos="-3 3"/>
            <Point pos="3 3"/>
            <Point pos="3 -3"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/converter_body.xml" gridSize="6 6"/>
        <Sprite filename="/Varno/Sprites/converter_handle.xml" pos="0 4.4" gridSize="2 4" drawLayer="front"/>
        <Sprite filename="/Varno/Sprites/converter_steam.xml" gridSize="4 4" drawLayer="mid"/>
        <Sprite filename="/Varno/Sprites/converter_water.xml" gridSize="4 4" drawLayer="mid"/>
        <Sprite filename="/Varno/Sprites/converter_ooze.xml" gridSize="4 4" drawLayer="mid"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="fluidconverter"/>
        <Property name="ConverterType" value="dynamic"/>
        <Property name="HandleSpriteIndex" value="1"/>
        <Property name="SpriteIndexSteam" value="2"/>
        <Property name="SpriteIndexWater" value="3"/>
        <Property name="SpriteIndexBlackOoze" value="4"/>
        <Property name="FluidsCollide" value="0"/>
    </DefaultProperties>
</InteractiveObject>
