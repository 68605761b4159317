// Covers the screen with rectangular blocks that appear in random order, and
// takes them away again in random order.
#pragma once

#include "engine/screens/Transition.h"

#include <vector>

namespace Tavrin {

class Transition_Block : public Transition {
public:
    Transition_Block();
    ~Transition_Block() override;

    void setup(float duration) override;
    // "blockDimensions" (columns, rows) replaces the grid; "blockIn" and "blockOut" set the flags.
    void setup(float duration, PropertyList const& options) override;
    unsigned int update(float dt) override;
    void draw() override;

    // More blocks than a screen has pixels are of no use and would only cost memory.
    static constexpr int MAX_BLOCK_COUNT = 1 << 20;

    bool mRevealing; // set once the covered phase has been reported
    float mRotation;
    Vector2 mBlockSize; // pixels
    std::vector<bool> mBlocks; // one per block, row by row; set = visible
    int mBlockCount;
    int mBlocksChanged; // shown while covering, hidden while revealing
    int mColumns;
    int mRows;

private:
    // Columns and rows of 0 or less leave a grid without blocks.
    void _setGrid(int columns, int rows);
    void _setAll(bool visible);
    // Turns count randomly chosen blocks that are not yet in that state to it.
    void _changeBlocks(int count, bool visible);
    int _countInState(bool visible) const;
};

} // namespace Tavrin
