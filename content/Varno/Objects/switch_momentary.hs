<InteractiveObject>
    <!-- a momentary switch: the plate and two buttons standing 4 units out,
         pressed in to 2 by the fluid (or a floating object) on the cap -->
    <Shapes>
        <Shape>
            <Point pos="-2 -1.5"/>
            <Point pos="-2 1"/>
            <Point pos="2 1"/>
            <Point pos="2 -1.5"/>
        </Shape>
        <Shape>
            <Point pos="-2.5 1"/>
            <Point pos="-2.5 4.5"/>
            <Point pos="2.5 4.5"/>
            <Point pos="2.5 1"/>
        </Shape>
    </Shapes>
    <Sprites>
        <Sprite filename="/Varno/Sprites/switch_plate.xml" gridSize="4 3"/>
        <Sprite filename="/Varno/Sprites/switch_button.xml" pos="-1.2 3.8" gridSize="1.4 1.4" drawLayer="mid"/>
        <Sprite filename="/Varno/Sprites/switch_button.xml" pos="1.2 3.8" gridSize="1.4 1.4" drawLayer="mid"/>
    </Sprites>
    <DefaultProperties>
        <Property name="SwitchType" value="momentary"/>
        <Property name="SpoutCollisionIndex" value="1"/>
        <Property name="Button0" value="1"/>
        <Property name="Button1" value="2"/>
        <Property name="ButtonIn" value="2"/>
        <Property name="ButtonOut" value="4"/>
    </DefaultProperties>
</InteractiveObject>
