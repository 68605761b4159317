<InteractiveObject>
    <!-- a momentary switch: the plate and two buttons standing 4 units out,
         pressed in to 2 by the fluid (or a floating object) on the cap -->
    <Shapes>
        <Shape>
            <Point pos="-4 -3"/>
            <Point pos="-4 2"/>
            <Point pos="4 2"/>
            <Point pos="4 -3"/>
        </Shape>
        <Shape>
            <Point pos="-5 2"/>
            <Point pos="-5 9"/>
            <Point pos="5 9"/>
            <Point pos="5 2"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/switch_plate.xml" gridSize="8 6"/>
        <Sprite filename="/Varno/Sprites/switch_button.xml" pos="-2.4 7.6" gridSize="2.8 2.8" drawLayer="mid"/>
        <Sprite filename="/Varno/Sprites/switch_button.xml" pos="2.4 7.6" gridSize="2.8 2.8" drawLayer="mid"/>
    </Sprites>
    <DefaultProperties>
        <Property name="Type" value="switch"/>
        <Property name="SwitchType" value="momentary"/>
        <Property name="SpoutCollisionIndex" value="1"/>
        <Property name="Button0" value="1"/>
        <Property name="Button1" value="2"/>
        <Property name="ButtonIn" value="4"/>
        <Property name="ButtonOut" value="8"/>
    </DefaultProperties>
</InteractiveObject>
