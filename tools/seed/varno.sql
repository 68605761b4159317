-- The save database the game ships with: every settings and progress row the
-- game reads or updates exists here, since the game never adds or removes rows.

-- Player settings, keyed by name; values are whole numbers.
CREATE TABLE Settings (
    Name TEXT NOT NULL UNIQUE,
    Value INTEGER
);
INSERT INTO Settings (Name, Value) VALUES
    ('AudioOn', 1),
    ('MusicOn', 1),
    ('VoiceOn', 1),
    ('SubtitlesOn', 1),
    ('CloudSync', 0),
    -- -1: the player has not been asked yet.
    ('AllowFacebookPublishing', -1);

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
