// The game's start-up, run once before the first frame.
#pragma once

// Sets the screen metrics the frame and the input need and puts the first screen on the stack.
void initGame();
