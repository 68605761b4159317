// The frame loop: the game's start-up once, then one frame per vertical sync
// until the loop flag is cleared.
#pragma once

// Runs initGame, the loop and the final black picture; returns when the loop has ended.
void Game_Run();
// One frame: the time step, the screens' update, then their drawing.
void run_nembo();
// Leaves both buffers black.
void _FinalizeRender();
