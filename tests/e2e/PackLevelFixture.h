// The ground of the end-to-end tests that play one level of a later pack: a
// save whose tutorial is passed and whose pack is open, and the script steps
// from the main menu through the pack's tile and its level select into the level.
#pragma once

#include "HeadlessGame.h"

#include <string>
#include <vector>

namespace E2E {

class PackLevelFixture : public HeadlessGameTest {
protected:
    // Frames from the level's loading line until its fade has ended and touches dig.
    static unsigned const kLevelReady = 150;

    // Passes the tutorial, opens the pack, then runs the test's own statements on the save.
    void openPack(std::string const& pack, std::vector<std::string> const& statements = {});

    // Menu, the pack's tile at `place` on the world select's strip, then the
    // level's button at `index` (the pack's rows stand in ID order, five to a
    // row of buttons); the script's later lines count from the level's loading.
    static std::string intoTheLevel(int place, std::string const& pack, int index, std::string const& level);

    // The index of the level's button: how many of the pack's rows stand before it.
    int levelIndex(std::string const& pack, std::string const& level) const;
};

} // namespace E2E
