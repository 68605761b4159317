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
    (21, 'AllowFacebookPublishing', -1);

-- Player events, keyed by event name.
CREATE TABLE PlayerData (
    ID INTEGER PRIMARY KEY,
    EventName TEXT NOT NULL UNIQUE,
    EventValue INTEGER,
    EventStringValue TEXT
);
INSERT INTO PlayerData (EventName, EventValue, EventStringValue) VALUES
    ('CloudSyncPrompted', 0, ''),
    -- -1: no language chosen yet, so the one the system gives stays.
    ('PreferredLanguage', -1, '');

-- Achievements, shown in SortingGroup order; the descriptions are text ids.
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
INSERT INTO Achievements (ID, Hidden, PreEarnedDescription, EarnedDescription, FacebookDescription, Image,
                          Points, PercentComplete, SortingGroup, LevelFile, HasViewed) VALUES
    ('ACH_FIRST_TRICKLE', 0, 'ACH_FIRST_TRICKLE_PRE', 'ACH_FIRST_TRICKLE_EARNED', 'ACH_FIRST_TRICKLE_FB',
     'first_trickle.png', 10, 0, 1, '', 0),
    ('ACH_DEEP_DIGGER', 0, 'ACH_DEEP_DIGGER_PRE', 'ACH_DEEP_DIGGER_EARNED', 'ACH_DEEP_DIGGER_FB',
     'deep_digger.png', 20, 0, 2, '', 0),
    ('ACH_STEAM_WHISTLE', 1, 'ACH_STEAM_WHISTLE_PRE', 'ACH_STEAM_WHISTLE_EARNED', 'ACH_STEAM_WHISTLE_FB',
     'steam_whistle.png', 30, 0, 3, '', 0);

-- Level packs, in storyline order by ID; negative IDs are the packs outside
-- the numbering (secret and bonus).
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
INSERT INTO LevelPackInfo (ID, PackName, Unlocked, StarsRequired, TitleText, IsLevelPack, FB_AlbumName) VALUES
    (-2, 'LP_SECRET', 0, 0, 'LP_SECRET_TITLE', 0, 'Secret'),
    (-1, 'LP_BONUS', 0, 0, 'LP_BONUS_TITLE', 0, 'Bonus'),
    (10, 'LP_SPRINGS', 1, 0, 'LP_SPRINGS_TITLE', 1, 'Springs'),
    (30, 'LP_VENTS', 0, 12, 'LP_VENTS_TITLE', 1, 'Vents');

-- Levels, in pack order by ID; Filename is the level image without ".png".
CREATE TABLE LevelInfo (
    ID INTEGER PRIMARY KEY,
    Name TEXT NOT NULL UNIQUE,
    Filename TEXT NOT NULL,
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
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IsBonus) VALUES
    (0, 'LVL_FIRST_DROP', '/Varno/Levels/springs_01', 'LP_SPRINGS', 1, 40, 0),
    (1, 'LVL_SOFT_SOIL', '/Varno/Levels/springs_02', 'LP_SPRINGS', 0, 45, 0),
    (7, 'LVL_LONG_WAY_DOWN', '/Varno/Levels/springs_08', 'LP_SPRINGS', 0, 90, 0),
    (8, 'LVL_FIRST_STEAM', '/Varno/Levels/vents_01', 'LP_VENTS', 0, 60, 0),
    (80, 'LVL_BONUS_BASIN', '/Varno/Levels/bonus_01', 'LP_BONUS', 0, 75, 1),
    (1000, 'LVL_HIDDEN_CAVE', '/Varno/Levels/secret_01', 'LP_SECRET', 0, 60, 0);

-- Collectibles found in levels, grouped by Type.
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
    (1, 0, 'pebble_icon', 'pebble_full', 'pebble', '/Varno/Levels/springs_02'),
    (2, 0, 'shell_icon', 'shell_full', 'shell', '/Varno/Levels/springs_08'),
    (3, 1, 'gear_icon', 'gear_full', 'gear', '/Varno/Levels/bonus_01');
