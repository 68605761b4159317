// Hooks for timing sections of the frame; they cost nothing and measure
// nothing in the shipped game.
#pragma once

namespace Tavrin {

class ProfileTimer {
public:
    static void reserve(unsigned int sectionCount);
    static void startSection(unsigned int section);
    static void stopSection(unsigned int section);
    static void reset();
    static void printLog();
};

} // namespace Tavrin
