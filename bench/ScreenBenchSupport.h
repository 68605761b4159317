// What the screen benchmarks set up alike: the content the build assembles
// with a fresh copy of its seed database, a loader that makes the screen
// measured (and stand-ins for the rest), and a stack holding that screen alone.
#pragma once

#include "engine/core/PropertyList.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Tavrin {
class GameScreen;
}

namespace Bench {

// Reads files from the built content folder with its texture settings, and
// opens a copy of its seed database named `copyName` in the temp folder.
void useBuiltContent(std::string const& copyName);

// Over two layers, `make` builds the screen `name`; every other screen is a stand-in.
void addScreenLoader(unsigned int name, Tavrin::GameScreen* (*make)());

// Empties the stack and pushes the screen `name` alone, at once.
void showOnly(unsigned int name, Tavrin::PropertyList const& parameters = Tavrin::PropertyList());

// Waits for the rasteriser with the clock stopped: its work is not the frame's CPU.
void finishOutsideTiming(benchmark::State& state);

} // namespace Bench
