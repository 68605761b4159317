<InteractiveObject>
    <!-- a middle piece of a locking track that the level editor lays between
         two objects: a length of toothed rail. It has no shape, so fluid, rays
         and floaters pass it; the editor picks it by its picture -->
    <Sprites>
        <!-- 2.6 units long at the level's cell size: pieces 2.5 apart overlap a little -->
        <Sprite filename="/Varno/Sprites/track_locking.xml" gridSize="3.25 1.2"/>
    </Sprites>
    <DefaultProperties>
        <!-- made by the track button, never placed alone -->
        <Property name="IgnoreInEditorObjectSelect" value="1"/>
    </DefaultProperties>
</InteractiveObject>
