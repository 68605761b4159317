<InteractiveObject>
    <!-- a fluid converter: the drum, its handle (pulled about the drum's
         centre) and one window per fluid, of which the current one shows.
         A tap anywhere on the drum or its handle pulls the handle: the shape
         takes in both, and the drum is drawn large enough to be seen as a
         thing to tap and hit with a television's pointer -->
    <Shapes>
        <Shape>
            <Point pos="-5 -5"/>
            <Point pos="-5 5"/>
            <Point pos="-1.7 12"/>
            <Point pos="1.7 12"/>
            <Point pos="5 5"/>
            <Point pos="5 -5"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/converter_body.xml" gridSize="10 10"/>
        <Sprite filename="/Varno/Sprites/converter_handle.xml" pos="0 7.3" gridSize="3.4 6.8" drawLayer="front"/>
        <Sprite filename="/Varno/Sprites/converter_steam.xml" gridSize="6.6 6.6" drawLayer="mid"/>
        <Sprite filename="/Varno/Sprites/converter_water.xml" gridSize="6.6 6.6" drawLayer="mid"/>
        <Sprite filename="/Varno/Sprites/converter_ooze.xml" gridSize="6.6 6.6" drawLayer="mid"/>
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
