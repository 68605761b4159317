-- The water demo's level, open at once in the bonus pack. A pack installed
-- again finds its row there already.
INSERT OR IGNORE INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, Available,
                                 IsBonus) VALUES
    (100, 'LEVEL_WATER_DEMO', '/Packs/Water-Demo-Content/water_demo', 'LP_BONUS', 1, 60, 1, 0, 1, 1);
