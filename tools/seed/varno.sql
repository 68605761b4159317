-- The save database the game ships with: every settings and progress row the
-- game reads or updates exists here, since the game never adds or removes rows.

-- Player settings, keyed by name; values are whole numbers. The ids are
-- shared with the companion edition, whose settings are imported by id.
CREATE TABLE Settings (
    ID INTEGER UNIQUE,
    Name TEXT NOT NULL UNIQUE,
    Value INTEGER
);
INSERT INTO Settings (ID, Name, Value) VALUES
    (10, 'AudioOn', 1),
    (11, 'MusicOn', 1),
    (12, 'VoiceOn', 1),
    (13, 'SubtitlesOn', 1),
    (20, 'CloudSync', 0),
    -- -1: the player has not been asked yet.
    (21, 'AllowFacebookPublishing', -1),
    -- 1 until the first Play has opened the tutorial.
    (30, 'FirstActivation', 1),
    -- The save database's layout version, shown by the build information.
    (31, 'DatabaseVersion', 1),
    -- Non-zero: challenges that are not available are still shown. Kept out of
    -- the companion edition's import, which copies settings by ID.
    (50, 'PresentUnavailableChallenges', 0),
    -- The frame-rate test's result, read at start-up: the graphics level (4, 2
    -- or 1; 0 when even 1 was too slow; -1 not tested yet) and the frame-rate
    -- class (1 high, 0 low). They describe this television, so the companion
    -- edition's import, which copies settings by ID, leaves them alone.
    (60, 'Graphics', -1),
    (61, 'TargetFramerate', 1);

-- Player events, keyed by event name.
CREATE TABLE PlayerData (
    ID INTEGER PRIMARY KEY,
    EventName TEXT NOT NULL UNIQUE,
    EventValue INTEGER,
    EventStringValue TEXT
);
INSERT INTO PlayerData (ID, EventName, EventValue, EventStringValue) VALUES
    (1, 'CloudSyncPrompted', 0, ''),
    -- -1: no language chosen yet, so the one the system gives stays.
    (2, 'PreferredLanguage', -1, ''),
    -- Counters and flags of the player's events, all starting at 0.
    (3, 'PoisonWaterLosses', 0, ''),
    (4, 'StarSeedsKilled', 0, ''),
    (5, 'FirstCollectibleSighted', 0, ''),
    (6, 'LastHourCount', 0, ''),
    (7, 'BodrickTouched', 0, '');

-- Achievements, shown in SortingGroup order three to a row, each row headed by
-- the pack at its position among the packs with an ID of 0 or more: so the
-- SortingGroup is that position, and each group holds three (the last may
-- hold fewer). The descriptions are text ids.
CREATE TABLE Achievements (
    ID TEXT NOT NULL UNIQUE,
    Hidden INTEGER NOT NULL DEFAULT 0,
    PreEarnedDescription TEXT,
    EarnedDescription TEXT,
    FacebookDescription TEXT,
    Image TEXT,
    Points INTEGER NOT NULL DEFAULT 0,
    PercentComplete REAL NOT NULL DEFAULT 0,
    SortingGroup INTEGER NOT NULL DEFAULT 0,
    LevelFile TEXT,
    HasViewed INTEGER NOT NULL DEFAULT 0
);
-- Checked after a won level against the saved progress. Position 0, Drain
-- Depths: the pack, its stars, and the first find (the shell lies in first_drops).
-- Position 1, Boiler Row: the pack, its stars, and every find (the gear lies in
-- valve_puzzle). Position 2, the odd pipes: the garden opened and won, and
-- persistence.
INSERT INTO Achievements (ID, Hidden, PreEarnedDescription, EarnedDescription, FacebookDescription, Image,
                          Points, PercentComplete, SortingGroup, LevelFile, HasViewed) VALUES
    ('ACH_LP_ONE', 0, 'ACH_LP_ONE_PRE', 'ACH_LP_ONE_EARNED', 'ACH_LP_ONE_FB',
     'lp_one.png', 30, 0, 0, '', 0),
    ('ACH_TRIGNOME_LP_ONE', 0, 'ACH_TRIGNOME_LP_ONE_PRE', 'ACH_TRIGNOME_LP_ONE_EARNED', 'ACH_TRIGNOME_LP_ONE_FB',
     'trignome_lp_one.png', 50, 0, 0, '', 0),
    ('ACH_FIRST_FILE', 0, 'ACH_FIRST_FILE_PRE', 'ACH_FIRST_FILE_EARNED', 'ACH_FIRST_FILE_FB',
     'first_file.png', 10, 0, 0, '', 0),
    ('ACH_LP_TWO', 0, 'ACH_LP_TWO_PRE', 'ACH_LP_TWO_EARNED', 'ACH_LP_TWO_FB',
     'lp_two.png', 30, 0, 1, '', 0),
    ('ACH_TRIGNOME_LP_TWO', 0, 'ACH_TRIGNOME_LP_TWO_PRE', 'ACH_TRIGNOME_LP_TWO_EARNED', 'ACH_TRIGNOME_LP_TWO_FB',
     'trignome_lp_two.png', 50, 0, 1, '', 0),
    ('ACH_ALL_FILES', 0, 'ACH_ALL_FILES_PRE', 'ACH_ALL_FILES_EARNED', 'ACH_ALL_FILES_FB',
     'all_files.png', 50, 0, 1, '', 0),
    ('ACH_PERSISTENCE', 0, 'ACH_PERSISTENCE_PRE', 'ACH_PERSISTENCE_EARNED', 'ACH_PERSISTENCE_FB',
     'persistence.png', 10, 0, 2, '', 0),
    ('ACH_ALL_BONUSES', 0, 'ACH_ALL_BONUSES_PRE', 'ACH_ALL_BONUSES_EARNED', 'ACH_ALL_BONUSES_FB',
     'all_bonuses.png', 30, 0, 2, '', 0);

-- Level packs (chapters). Packs with a negative ID and packs that are not
-- level packs take no part in pack positions or star totals.
CREATE TABLE LevelPackInfo (
    ID INTEGER PRIMARY KEY,
    Storyline INTEGER NOT NULL DEFAULT 1000,
    PackName TEXT NOT NULL UNIQUE,
    Hidden INTEGER NOT NULL DEFAULT 0,
    Unlocked INTEGER NOT NULL DEFAULT 0,
    StarsRequired INTEGER NOT NULL DEFAULT 0,
    TitleText TEXT,
    SubtitleText TEXT,
    LockedText TEXT,
    MainTexture TEXT,
    FrameTexture TEXT,
    LockedTexture TEXT,
    IsLevelPack INTEGER NOT NULL DEFAULT 1,
    FB_AlbumName TEXT,
    SimulateUnlock INTEGER NOT NULL DEFAULT 0
);
INSERT INTO LevelPackInfo (ID, Storyline, PackName, Hidden, Unlocked, StarsRequired, TitleText, SubtitleText,
                           LockedText, MainTexture, FrameTexture, LockedTexture, IsLevelPack, FB_AlbumName,
                           SimulateUnlock) VALUES
    (1, 1000, 'LP_ONE', 0, 1, 0, 'LP_ONE_TITLE', 'LP_ONE_SUBTITLE', 'LP_ONE_LOCKED', 'pack_one.png',
     'pack_frame.png', 'pack_locked.png', 1, 'Drain Depths', 0),
    (2, 1000, 'LP_TWO', 0, 0, 4, 'LP_TWO_TITLE', 'LP_TWO_SUBTITLE', 'LP_TWO_LOCKED', 'pack_two.png',
     'pack_frame.png', 'pack_locked.png', 1, 'Boiler Row', 0),
    (3, 1000, 'LP_BONUS', 0, 1, 0, 'LP_BONUS_TITLE', 'LP_BONUS_SUBTITLE', 'LP_BONUS_LOCKED', 'pack_bonus.png',
     'pack_frame.png', 'pack_locked.png', 0, 'Odd Pipes', 0),
    (-1, 1000, 'LP_SECRET', 1, 1, 0, 'LP_SECRET_TITLE', 'LP_SECRET_SUBTITLE', 'LP_SECRET_LOCKED',
     'pack_secret.png', 'pack_frame.png', 'pack_locked.png', 1, 'Hidden Cisterns', 0);

-- Levels and the player's progress in them. Filename is the level picture's
-- path without ".png". Type 2 levels open only by other means; type 1 levels
-- follow by progress only while Available.
CREATE TABLE LevelInfo (
    ID INTEGER PRIMARY KEY,
    Name TEXT NOT NULL UNIQUE,
    Filename TEXT NOT NULL UNIQUE,
    PackName TEXT NOT NULL,
    Stars INTEGER NOT NULL DEFAULT 0,
    Unlocked INTEGER NOT NULL DEFAULT 0,
    TimesPlayed INTEGER NOT NULL DEFAULT 0,
    TimesFinished INTEGER NOT NULL DEFAULT 0,
    ParTime INTEGER NOT NULL DEFAULT 60,
    BestScore INTEGER NOT NULL DEFAULT 0,
    CollectibleFound TEXT NOT NULL DEFAULT '',
    PlayTime INTEGER NOT NULL DEFAULT 0,
    TimesRetried INTEGER NOT NULL DEFAULT 0,
    IgnoreInStarCount INTEGER NOT NULL DEFAULT 0,
    Type INTEGER NOT NULL DEFAULT 0,
    StartDate TEXT,
    EndDate TEXT,
    Available INTEGER NOT NULL DEFAULT 1,
    IsBonus INTEGER NOT NULL DEFAULT 0,
    ForceVO INTEGER NOT NULL DEFAULT 0
);
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, Available,
                       IsBonus) VALUES
    (1, 'LEVEL_FIRST_DROPS', '/Varno/Levels/LP_ONE/first_drops', 'LP_ONE', 1, 45, 0, 0, 1, 0),
    (2, 'LEVEL_DOWN_THE_CHUTE', '/Varno/Levels/LP_ONE/down_the_chute', 'LP_ONE', 0, 60, 0, 0, 1, 0),
    (3, 'LEVEL_TWO_SPOUTS', '/Varno/Levels/LP_ONE/two_spouts', 'LP_ONE', 0, 75, 0, 0, 1, 0),
    (4, 'LEVEL_STEAM_RISING', '/Varno/Levels/LP_TWO/steam_rising', 'LP_TWO', 0, 60, 0, 0, 1, 0),
    (5, 'LEVEL_FLOODGATE', '/Varno/Levels/LP_TWO/floodgate', 'LP_TWO', 0, 60, 0, 0, 1, 0),
    (6, 'LEVEL_OOZE_GARDEN', '/Varno/Levels/LP_BONUS/ooze_garden', 'LP_BONUS', 1, 60, 1, 0, 1, 1),
    (7, 'LEVEL_SUNKEN_RESERVOIR', '/Varno/Levels/LP_SECRET/sunken_reservoir', 'LP_SECRET', 0, 120, 1, 2, 1, 0),
    (8, 'LEVEL_VALVE_PUZZLE', '/Varno/Levels/LP_TWO/valve_puzzle', 'LP_TWO', 0, 90, 0, 1, 0, 0);

-- The second pack's balloon level; it counts no stars, as a balloon level has no star seeds to fill.
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, Available,
                       IsBonus) VALUES
    (9, 'LEVEL_FLOAT_UP', '/Varno/Levels/LP_TWO/float_up', 'LP_TWO', 0, 60, 1, 0, 1, 0);

-- The second pack's ray level: a hot beam off two mirrors thaws the reservoir's ice plug.
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, Available,
                       IsBonus) VALUES
    (10, 'LEVEL_MIRROR_THAW', '/Varno/Levels/LP_TWO/mirror_thaw', 'LP_TWO', 0, 60, 0, 0, 1, 0);

-- The second pack's bomb chain.
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, Available,
                       IsBonus) VALUES
    (11, 'LEVEL_BLAST_CHAIN', '/Varno/Levels/LP_TWO/blast_chain', 'LP_TWO', 0, 60, 0, 0, 1, 0);

-- Collectibles found in levels, grouped by Type (the gallery's tabs, three to a
-- row). Row r of a tab stands under chapter r + 1's title, so a tab's finds
-- come in pack order, three from each chapter: the first pack's three, then
-- the second pack's gear. Pictures are below /Varno/Textures/; LevelFile is
-- the bonus level that a complete row of the gallery opens, the last one given
-- in the row: the first pack's row opens the bonus pack's level.
CREATE TABLE CollectibleInfo (
    ID INTEGER PRIMARY KEY,
    Unlocked INTEGER NOT NULL DEFAULT 0,
    HasViewed INTEGER NOT NULL DEFAULT 0,
    Type INTEGER NOT NULL DEFAULT 0,
    IconTexture TEXT,
    FullTexture TEXT,
    BaseName TEXT NOT NULL UNIQUE,
    LevelFile TEXT
);
INSERT INTO CollectibleInfo (ID, Type, IconTexture, FullTexture, BaseName, LevelFile) VALUES
    (1, 0, 'pebble_icon.png', 'pebble_full.png', 'pebble', ''),
    (2, 0, 'shell_icon.png', 'shell_full.png', 'shell', ''),
    (3, 0, 'lantern_icon.png', 'lantern_full.png', 'lantern', '/Varno/Levels/LP_BONUS/ooze_garden'),
    (4, 0, 'gear_icon.png', 'gear_full.png', 'gear', '');

-- Challenges attached to levels by the level's name; Desc is a text id.
CREATE TABLE TolvarChallengeInfo (
    ID INTEGER PRIMARY KEY,
    Available INTEGER NOT NULL DEFAULT 0,
    Completed INTEGER NOT NULL DEFAULT 0,
    LevelName TEXT NOT NULL,
    LevelRequirements TEXT,
    TimesPlayed INTEGER NOT NULL DEFAULT 0,
    TimesCompleted INTEGER NOT NULL DEFAULT 0,
    Desc TEXT
);
INSERT INTO TolvarChallengeInfo (ID, Available, LevelName, LevelRequirements, Desc) VALUES
    (1, 1, 'LEVEL_FIRST_DROPS', 'NoDigging', 'CHALLENGE_FIRST_DROPS'),
    (2, 0, 'LEVEL_DOWN_THE_CHUTE', 'UnderParTime', 'CHALLENGE_DOWN_THE_CHUTE');

-- The hub's tiles, one per row.
CREATE TABLE HubInfo (
    ID INTEGER PRIMARY KEY,
    Storyline INTEGER,
    TitleTexture TEXT,
    MainTexture TEXT,
    FrameTexture TEXT,
    TextColor TEXT,
    TextLine1 TEXT,
    TextLine2 TEXT,
    StarCharacter TEXT,
    ItemCharacter TEXT,
    StarSQL1 TEXT,
    StarSQL2 TEXT,
    ItemSQL1 TEXT,
    ItemSQL2 TEXT,
    TextButton TEXT,
    AlertText TEXT,
    Unlocked INTEGER NOT NULL DEFAULT 0
);
-- Our two stories. The SQL texts are run as single read-only SELECTs on the
-- save. The star badge is the glyph label's picture, so its character is a
-- blank. The main story counts its found collectibles (the row shows once one
-- is found), the second its own pack's stars.
INSERT INTO HubInfo (ID, Storyline, TitleTexture, MainTexture, FrameTexture, TextColor, TextLine1, TextLine2,
                     StarCharacter, ItemCharacter, StarSQL1, StarSQL2, ItemSQL1, ItemSQL2, TextButton, AlertText,
                     Unlocked) VALUES
    (1, 1000, 'hub_title_varno.png', 'hub_tile_varno.png', 'hub_frame.png', '255 240 200', 'HUB_VARNO_LINE1',
     'HUB_VARNO_LINE2', ' ', '+', '', '', 'SELECT COUNT(*) FROM CollectibleInfo WHERE Unlocked = 1',
     'SELECT COUNT(*) FROM CollectibleInfo', 'HUB_PLAY', 'HUB_VARNO_NEW', 1),
    (2, 1000, 'hub_title_boiler.png', 'hub_tile_boiler.png', 'hub_frame.png', '255 220 170', 'HUB_BOILER_LINE1',
     'HUB_BOILER_LINE2', ' ', '', 'SELECT SUM(Stars) FROM LevelInfo WHERE PackName = ''LP_TWO'' AND IgnoreInStarCount = 0',
     'SELECT 3 * COUNT(*) FROM LevelInfo WHERE PackName = ''LP_TWO'' AND IgnoreInStarCount = 0', '', '', 'HUB_PLAY',
     '', 1);

-- The hub's rate prompt: on while Eligible is 1, shown once more levels were
-- finished than NumToPrompt.
INSERT INTO PlayerData (EventName, EventValue, EventStringValue) VALUES
    ('RateMePromptEligible', 1, ''),
    ('RateMePromptNumToPrompt', 10, '');

-- The characters' spoken lines. LineType names the kind of event; Location
-- the event (a level's tag), NULL for a line that fits any event of its kind.
-- A reply (IsReply 1) is never chosen for an event, only named as the
-- NextLine of another, NextLineDelay seconds after that one ends. A line is
-- chosen from pack index AppearFromPack on. The audio of each line is
-- /Varno/Audio/VO/<Filename>.raw.
CREATE TABLE VoiceInfo (
    ID INTEGER PRIMARY KEY,
    Filename TEXT NOT NULL UNIQUE,
    Character TEXT,
    LineType TEXT NOT NULL,
    Location TEXT,
    NextLine TEXT,
    IsReply INTEGER NOT NULL DEFAULT 0,
    AppearFromPack INTEGER NOT NULL DEFAULT 0,
    NextLineDelay REAL
);
INSERT INTO VoiceInfo (ID, Filename, Character, LineType, Location, NextLine, IsReply, AppearFromPack,
                       NextLineDelay) VALUES
    (1, 'vo_intro_general_1', 'Halvers', 'LevelIntro', NULL, NULL, 0, 0, NULL),
    (2, 'vo_intro_general_2', 'Osric', 'LevelIntro', NULL, NULL, 0, 1, NULL),
    (3, 'vo_intro_first_drops', 'Halvers', 'LevelIntro', 'first_drops', 'vo_intro_first_drops_reply', 0, 0, 0.5),
    (4, 'vo_intro_first_drops_reply', 'Vilm', 'LevelIntro', 'first_drops', NULL, 1, 0, NULL),
    (5, 'vo_win_general', 'Osric', 'LevelWin', NULL, NULL, 0, 0, NULL),
    (6, 'vo_win_first_drops', 'Vilm', 'LevelWin', 'first_drops', NULL, 0, 0, NULL),
    (7, 'vo_fail_general', 'Halvers', 'LevelFail', NULL, NULL, 0, 0, NULL),
    (8, 'vo_fail_first_drops', 'Osric', 'LevelFail', 'first_drops', NULL, 0, 0, NULL),
    (9, 'vo_idle_general', 'Vilm', 'IdleBark', NULL, NULL, 0, 0, NULL),
    (10, 'vo_idle_later', 'Halvers', 'IdleBark', NULL, NULL, 0, 2, NULL),
    (11, 'vo_intro_bonus', 'Osric', 'LevelIntro_Bonus', NULL, NULL, 0, 0, NULL),
    (12, 'vo_win_bonus', 'Vilm', 'LevelWin_Bonus', NULL, NULL, 0, 0, NULL),
    (13, 'vo_fail_bonus', 'Halvers', 'LevelFail_Bonus', NULL, NULL, 0, 0, NULL),
    (14, 'vo_idle_bonus', 'Osric', 'IdleBark_Bonus', NULL, NULL, 0, 0, NULL),
    (15, 'vo_event_general', 'Vilm', 'LevelEvent', NULL, NULL, 0, 0, NULL),
    (16, 'vo_event_first_drops', 'Halvers', 'LevelEvent', 'first_drops', NULL, 0, 0, NULL),
    -- The first level's own intro (its level key), the first pack's intro,
    -- the fail line of a level that ran out of water, and an idle bark of each speaker.
    (17, 'vo_intro_varno_0_0', 'Osric', 'LevelIntro', 'varno-0-0', 'vo_intro_varno_0_0_reply', 0, 0, 0.4),
    (18, 'vo_intro_varno_0_0_reply', 'Halvers', 'LevelIntro', 'varno-0-0', NULL, 1, 0, NULL),
    (19, 'vo_intro_pack_0', 'Halvers', 'LevelIntro', 'intro_pack_0', NULL, 0, 0, NULL),
    (20, 'vo_fail_out_of_water', 'Vilm', 'LevelFail', 'out_of_water', NULL, 0, 0, NULL),
    (21, 'vo_idle_halvers', 'Halvers', 'IdleBark', NULL, NULL, 0, 0, NULL),
    (22, 'vo_idle_osric', 'Osric', 'IdleBark', NULL, NULL, 0, 0, NULL),
    (23, 'vo_idle_vilm', 'Vilm', 'IdleBark', 'varno-0-0', NULL, 0, 0, NULL);

-- down_the_chute's intro line, by its level tag: the helper spout pours only while held.
INSERT INTO VoiceInfo (ID, Filename, Character, LineType, Location, NextLine, IsReply, AppearFromPack,
                       NextLineDelay) VALUES
    (24, 'vo_intro_down_the_chute', 'Osric', 'LevelIntro', 'down_the_chute', NULL, 0, 0, NULL);

-- The second pack's steam level: a fan drives the rising steam to an icicle, whose drips fill the goal.
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, Available,
                       IsBonus) VALUES
    (12, 'LEVEL_CONDENSER', '/Varno/Levels/LP_TWO/condenser', 'LP_TWO', 0, 60, 0, 0, 1, 0);

-- The valve puzzle is built: it follows floodgate by progress, so the rest of
-- the second pack opens after it.
UPDATE LevelInfo SET Available = 1 WHERE Name = 'LEVEL_VALVE_PUZZLE';

-- The secret pack's level is the one the credits' hidden button starts, and
-- it is open, since nothing else unlocks a level of type 2.
UPDATE LevelInfo SET Filename = '/Varno/Levels/s1_water_level', Unlocked = 1 WHERE Name = 'LEVEL_SUNKEN_RESERVOIR';

-- The bonus pack's level opens when the first pack's row of finds is complete
-- (the collectibles gallery unlocks it), not from the start.
UPDATE LevelInfo SET Unlocked = 0 WHERE Name = 'LEVEL_OOZE_GARDEN';

-- The gallery reads the finds in table order with one row-complete flag, so
-- the gear (the second tab's) goes after the first tab's row of three.
UPDATE CollectibleInfo SET ID = 5 WHERE BaseName = 'gear';

-- The third pack's second half, in play order: an algae hider's weed bed, a
-- cold ray through a mirror stopper, a grate that holds the ooze back, and a
-- touch ray timed against a fan that runs with its drain (the pack's last level).
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, Available,
                       IsBonus) VALUES
    (24, 'LEVEL_WEED_BED', '/Varno/Levels/LP_THREE/weed_bed', 'LP_THREE', 0, 45, 0, 0, 1, 0),
    (25, 'LEVEL_FROST_BEAM', '/Varno/Levels/LP_THREE/frost_beam', 'LP_THREE', 0, 40, 0, 0, 1, 0),
    (26, 'LEVEL_SIEVE', '/Varno/Levels/LP_THREE/sieve', 'LP_THREE', 0, 45, 0, 0, 1, 0),
    (27, 'LEVEL_PUMP_ROOM', '/Varno/Levels/LP_THREE/pump_room', 'LP_THREE', 0, 60, 0, 0, 1, 0);

-- The third pack, after the second in pack positions; it opens by stars as the second does:
-- at 18, two stars a level over the nine seeded levels of the first two chapters.
INSERT INTO LevelPackInfo (ID, Storyline, PackName, Hidden, Unlocked, StarsRequired, TitleText, SubtitleText,
                           LockedText, MainTexture, FrameTexture, LockedTexture, IsLevelPack, FB_AlbumName,
                           SimulateUnlock) VALUES
    (4, 1000, 'LP_THREE', 0, 0, 18, 'LP_THREE_TITLE', 'LP_THREE_SUBTITLE', 'LP_THREE_LOCKED', 'pack_three.png',
     'pack_frame.png', 'pack_locked.png', 1, 'Sluice Works', 0);

-- The third pack's first levels: a cork that plugs the drain, a drum that picks the tap's fluid,
-- a hot ball that thaws the ice and a cold ball that rains the steam down.
-- Each new idea is told by its intro line, which ForceVO asks for; a level with a location tag
-- plays it by the tag instead (always for the storyline's own tag, else three times in four).
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, Available,
                       IsBonus, ForceVO) VALUES
    (20, 'LEVEL_CORK', '/Varno/Levels/LP_THREE/cork', 'LP_THREE', 0, 45, 0, 0, 1, 0, 1),
    (21, 'LEVEL_OOZE_DRUM', '/Varno/Levels/LP_THREE/ooze_drum', 'LP_THREE', 0, 60, 0, 0, 1, 0, 1),
    (22, 'LEVEL_HOT_BALL', '/Varno/Levels/LP_THREE/hot_ball', 'LP_THREE', 0, 60, 0, 0, 1, 0, 1),
    (23, 'LEVEL_COLD_SNAP', '/Varno/Levels/LP_THREE/cold_snap', 'LP_THREE', 0, 60, 0, 0, 1, 0, 1);

-- One bonus level open: the bonus garden, which the first pack's row of finds
-- opens in the collectibles gallery.
INSERT INTO Achievements (ID, Hidden, PreEarnedDescription, EarnedDescription, FacebookDescription, Image,
                          Points, PercentComplete, SortingGroup, LevelFile, HasViewed) VALUES
    ('ACH_ONE_BONUS', 0, 'ACH_ONE_BONUS_PRE', 'ACH_ONE_BONUS_EARNED', 'ACH_ONE_BONUS_FB',
     'one_bonus.png', 10, 0, 2, '', 0);

-- The third pack's own two, checked after a won level as the other packs' are;
-- position 3 among the packs, after the bonus pack.
INSERT INTO Achievements (ID, Hidden, PreEarnedDescription, EarnedDescription, FacebookDescription, Image,
                          Points, PercentComplete, SortingGroup, LevelFile, HasViewed) VALUES
    ('ACH_LP_THREE', 0, 'ACH_LP_THREE_PRE', 'ACH_LP_THREE_EARNED', 'ACH_LP_THREE_FB',
     'lp_three.png', 30, 0, 3, '', 0),
    ('ACH_TRIGNOME_LP_THREE', 0, 'ACH_TRIGNOME_LP_THREE_PRE', 'ACH_TRIGNOME_LP_THREE_EARNED',
     'ACH_TRIGNOME_LP_THREE_FB', 'trignome_lp_three.png', 50, 0, 3, '', 0);

-- The third pack's first four levels' intro lines, by their level tags: the hint of each new idea.
INSERT INTO VoiceInfo (ID, Filename, Character, LineType, Location, NextLine, IsReply, AppearFromPack,
                       NextLineDelay) VALUES
    (120, 'vo_intro_cork', 'Osric', 'LevelIntro', 'cork', NULL, 0, 0, NULL),
    (121, 'vo_intro_ooze_drum', 'Halvers', 'LevelIntro', 'ooze_drum', NULL, 0, 0, NULL),
    (122, 'vo_intro_hot_ball', 'Osric', 'LevelIntro', 'hot_ball', NULL, 0, 0, NULL),
    (123, 'vo_intro_cold_snap', 'Halvers', 'LevelIntro', 'cold_snap', NULL, 0, 0, NULL);

-- The general win line fits every level; the reservoir is named only where there is one.
INSERT INTO VoiceInfo (ID, Filename, Character, LineType, Location, NextLine, IsReply, AppearFromPack,
                       NextLineDelay) VALUES
    (130, 'vo_win_sunken_reservoir', 'Osric', 'LevelWin', 'sunken_reservoir', NULL, 0, 0, NULL);

-- A machine killed by a fluid it does not take: the fail line names that, not a want of water.
INSERT INTO VoiceInfo (ID, Filename, Character, LineType, Location, NextLine, IsReply, AppearFromPack,
                       NextLineDelay) VALUES
    (140, 'vo_fail_black_ooze', 'Halvers', 'LevelFail', 'black_ooze', NULL, 0, 0, NULL);

-- Steam let out where it can never rise to a condenser: the fail line says so, not that water ran out.
INSERT INTO VoiceInfo (ID, Filename, Character, LineType, Location, NextLine, IsReply, AppearFromPack,
                       NextLineDelay) VALUES
    (185, 'vo_fail_steam_stranded', 'Osric', 'LevelFail', 'steam_stranded', NULL, 0, 0, NULL);

-- Idle lines by level tag where a level can stall still winnable: each names the way that still works.
INSERT INTO VoiceInfo (ID, Filename, Character, LineType, Location, NextLine, IsReply, AppearFromPack,
                       NextLineDelay) VALUES
    (141, 'vo_idle_frost_beam', 'Halvers', 'IdleBark', 'frost_beam', NULL, 0, 0, NULL),
    (142, 'vo_idle_float_up', 'Osric', 'IdleBark_Bonus', 'float_up', NULL, 0, 0, NULL);

-- sieve: left alone, the ooze sinks onto the plug and, cut then, clogs the
-- grate; the tank's right wall cut just above the ooze lets the water down the side shaft.
INSERT INTO VoiceInfo (ID, Filename, Character, LineType, Location, NextLine, IsReply, AppearFromPack,
                       NextLineDelay) VALUES
    (174, 'vo_idle_sieve', 'Osric', 'IdleBark', 'sieve', NULL, 0, 0, NULL);

-- Every other level's intro line, by its level tag: the first hint names the
-- level's own object or the order its moves want; the two bonus-mode levels'
-- lines are bonus intros.
INSERT INTO VoiceInfo (ID, Filename, Character, LineType, Location, NextLine, IsReply, AppearFromPack,
                       NextLineDelay) VALUES
    (160, 'vo_intro_two_spouts', 'Osric', 'LevelIntro', 'two_spouts', NULL, 0, 0, NULL),
    (161, 'vo_intro_steam_rising', 'Halvers', 'LevelIntro', 'steam_rising', NULL, 0, 0, NULL),
    (162, 'vo_intro_floodgate', 'Osric', 'LevelIntro', 'floodgate', NULL, 0, 0, NULL),
    (163, 'vo_intro_valve_puzzle', 'Halvers', 'LevelIntro', 'valve_puzzle', NULL, 0, 0, NULL),
    (164, 'vo_intro_float_up', 'Osric', 'LevelIntro_Bonus', 'float_up', NULL, 0, 0, NULL),
    (165, 'vo_intro_mirror_thaw', 'Halvers', 'LevelIntro', 'mirror_thaw', NULL, 0, 0, NULL),
    (166, 'vo_intro_blast_chain', 'Osric', 'LevelIntro', 'blast_chain', NULL, 0, 0, NULL),
    (167, 'vo_intro_condenser', 'Halvers', 'LevelIntro', 'condenser', NULL, 0, 0, NULL),
    (168, 'vo_intro_weed_bed', 'Halvers', 'LevelIntro', 'weed_bed', NULL, 0, 0, NULL),
    (169, 'vo_intro_frost_beam', 'Osric', 'LevelIntro', 'frost_beam', NULL, 0, 0, NULL),
    (170, 'vo_intro_sieve', 'Halvers', 'LevelIntro', 'sieve', NULL, 0, 0, NULL),
    (171, 'vo_intro_pump_room', 'Osric', 'LevelIntro', 'pump_room', NULL, 0, 0, NULL),
    (172, 'vo_intro_ooze_garden', 'Halvers', 'LevelIntro_Bonus', 'ooze_garden', NULL, 0, 0, NULL),
    (173, 'vo_intro_sunken_reservoir', 'Osric', 'LevelIntro', 'sunken_reservoir', NULL, 0, 0, NULL);
