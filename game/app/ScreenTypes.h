// The numbers that name the game's screens; a screen records its type in its
// screen name, and the screen loader builds a screen from one.
#pragma once

namespace Varno {

enum ScreenTypes : unsigned int {
    ST_ACHIEVEMENTS = 500,
    ST_ACHIEVEMENTS_TEST = 501,
    ST_ANIMATION_TEST = 502,
    ST_COLLECTIBLES = 503,
    ST_CREDITS = 504,
    ST_DEBUG_MENU = 505,
    ST_DIALOGUE = 506,
    ST_COMIC_STRIP = 507,
    ST_EDITOR = 508,
    ST_EDITOR_LEVEL_SELECT = 509,
    ST_EDITOR_OBJECT_EDITOR = 510,
    ST_EDITOR_OBJECT_SELECT = 511,
    ST_FULL_SCREEN_ALERT = 512,
    ST_GAME = 513,
    ST_GRAPHICS_CONTEXT_RESTORE = 514,
    ST_HUB = 515,
    ST_LEVEL_SELECT = 517,
    ST_MAIN_MENU = 518,
    ST_MENU_BACKGROUND = 519,
    ST_MENU_OVERLAY = 520,
    ST_PERFORMANCE_TEST = 521,
    ST_POPUP = 522,
    ST_PUPPET_SHOW = 523,
    ST_SCROLL_GROUP = 524,
    ST_SETTINGS = 525,
    ST_SETTINGS_BACKGROUND = 526,
    ST_SETTINGS_PROFILE = 527,
    ST_SETTINGS_RESET = 528,
    // Recorded by the level-transition screen, which is built for ST_GAME_TRANSITION.
    ST_GAME_TRANSITION_RECORDED = 529,
    ST_UNUSED_530 = 530,
    ST_WORLD_SELECT = 531,
    ST_WATER_DEMO = 532,
    ST_GAME_TRANSITION = 533,
    ST_TERMS_OF_SERVICE = 534,
    ST_PRIVACY = 535,
    ST_TUTORIAL = 536
};

} // namespace Varno
