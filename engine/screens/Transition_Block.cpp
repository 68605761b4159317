// Over the first half of the duration the share of visible blocks follows the
// elapsed time; over the second half they are removed at the same rate.
#include "engine/screens/Transition_Block.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/TransitionHelper.h"
#include "engine/screens/TransitionPhase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Tavrin {

namespace {

// Hides the picture by switching the cells of a grid on at random, and later off at random. A
// setup has to start each run, as it resets the clock, the flags and the grid. Each update then
// turns the progress of the current half into a target number of changed cells and flips only the
// difference, while draw just paints the cells that are set. The count of changed cells belongs to
// one half and returns to 0 whenever the whole grid is set at once, so the reveal counts from zero
// again.
const int DEFAULT_COLUMNS = 10;
const int DEFAULT_ROWS = 15;

} // namespace

Transition_Block::Transition_Block()
    : mRevealing(false)
    , mRotation(0.0f)
    , mBlockCount(0)
    , mBlocksChanged(0)
    , mColumns(DEFAULT_COLUMNS)
    , mRows(DEFAULT_ROWS)
{
    // A virtual call in a constructor stays within this class, so this runs the one-argument setup
    // below, which also builds the first cell list.
    setup(0.0f);
}

Transition_Block::~Transition_Block() {}

void Transition_Block::setup(float duration)
{
    mElapsed = 0.0f;
    mPauseLength = 0.0f;
    mCovered = false;
    mRevealing = false;
    mDuration = TransitionHelper::sanitiseSeconds(duration, "block duration");
    mRotation = 0.0f;
    // Each run starts from the default grid of 150 blocks, so dimensions given to an earlier run
    // do not carry over. The block size is also measured anew from the current screen.
    _setGrid(DEFAULT_COLUMNS, DEFAULT_ROWS);
}

void Transition_Block::setup(float duration, PropertyList const& options)
{
    // The common reading runs our setup(duration) first.
    Transition::setup(duration, options);
    mPauseLength = TransitionHelper::sanitiseSeconds(mPauseLength, "block pause");
    // The blocks are drawn in the common colour: one that does not read as a
    // colour keeps the opaque black default rather than the property's white.
    Color color(0, 0, 0, 255);
    if (options.keyExists(tk_color) && !TransitionHelper::readColor(options, tk_color, color))
        mColor = color;

    Vector2 dimensions;
    if (TransitionHelper::readVector2(options, tk_blockDimensions, dimensions)) {
        bool const inRange = std::fabs(dimensions.x) <= float(MAX_BLOCK_COUNT)
                             && std::fabs(dimensions.y) <= float(MAX_BLOCK_COUNT);
        // The range is tested before the cast because converting a float too large for an int is
        // undefined. A NaN fails the comparison as well and ends in the warning. Fractions are cut
        // off, so 7.9 columns become 7.
        int const columns = inRange ? static_cast<int>(dimensions.x) : 0;
        int const rows = inRange ? static_cast<int>(dimensions.y) : 0;
        // Dividing instead of multiplying avoids an int overflow: 2048 columns by 512 rows pass,
        // as 1048576 / 512 is 2048, while 2049 by 512 are refused. A zero or negative side is not
        // refused here and yields an empty grid.
        if (!inRange || (columns > 0 && rows > 0 && columns > MAX_BLOCK_COUNT / rows))
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Transition_Block: a grid of %f by %f blocks is unusable; keeping %d by %d",
                           static_cast<double>(dimensions.x), static_cast<double>(dimensions.y), DEFAULT_COLUMNS,
                           DEFAULT_ROWS);
        else
            _setGrid(columns, rows);
    }

    TransitionHelper::readFlag(options, tk_blockIn, mTransitionIn);
    TransitionHelper::readFlag(options, tk_blockOut, mTransitionOut);
}

unsigned int Transition_Block::update(float dt)
{
    mElapsed += dt;
    TransitionHelper::HalvesStep const step =
        TransitionHelper::stepHalves(mElapsed, mDuration, mPauseLength, mCovered, mRevealing);
    switch (step.phase) {
    case TRANSITION_COVERING:
    case TRANSITION_REVEALING:
        if (step.fullyCovered) {
            _setAll(true);
        } else {
            // Blocks only ever change one way within a half; the pause keeps the cover whole.
            int const target = static_cast<int>(mBlockCount * step.progress);
            // With 150 blocks and a progress of 0.5 the target is 75; if 60 have already changed,
            // this step flips 15.
            if (target > mBlocksChanged) {
                _changeBlocks(target - mBlocksChanged, step.phase == TRANSITION_COVERING);
                mBlocksChanged = target;
            }
        }
        break;
    case TRANSITION_COVERED:
        // Completes the cover however many blocks the last step had reached, which matters when a
        // long frame jumps over the rest of the half.
        _setAll(true);
        break;
    case TRANSITION_DONE:
        _setAll(false);
        break;
    default:
        break;
    }
    return step.phase;
}

void Transition_Block::draw()
{
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    TransitionHelper::setOverlayProjection();
    Vector2 const screen = ScreenCoord::sScreenSize;
    // The lower bound of 1 keeps this division finite for an empty grid. The loop below does not
    // run then, so its modulo by the column count is not reached with 0.
    float const columnShare = 1.0f / float(std::max(mColumns, 1));
    float const rowShare = 1.0f / float(std::max(mRows, 1));
    for (int i = 0; i < mBlockCount; ++i) {
        if (!mBlocks[size_t(i)])
            continue;
        int const column = i % mColumns;
        int const row = i / mColumns;
        // Half a share moves the point from the cell's corner to its middle: with 10 columns,
        // column 0 is centred at 0.05 of the width and column 9 at 0.95.
        Vector2 const centre((columnShare * 0.5f + columnShare * float(column)) * screen.x,
                             (rowShare * 0.5f + rowShare * float(row)) * screen.y);
        mSpriteBatch.drawQuadColored(centre, mRotation, mBlockSize, mColor);
    }
    _drawFont();
    mSpriteBatch.flush();
}

void Transition_Block::_setGrid(int columns, int rows)
{
    mColumns = columns;
    mRows = rows;
    bool const hasBlocks = columns > 0 && rows > 0;
    mBlockCount = hasBlocks ? columns * rows : 0;
    Vector2 const screen = ScreenCoord::sScreenSize;
    mBlockSize = hasBlocks ? Vector2(screen.x / float(columns), screen.y / float(rows)) : Vector2(0.0f, 0.0f);
    mBlocks.assign(size_t(mBlockCount), false);
    mBlocksChanged = 0;
}

void Transition_Block::_setAll(bool visible)
{
    mBlocks.assign(size_t(mBlockCount), visible);
    mBlocksChanged = 0;
}

void Transition_Block::_changeBlocks(int count, bool visible)
{
    // Never ask for more than there are to change, so the random search always ends.
    count = std::min(count, _countInState(!visible));
    // Draws an index again until it hits a block still in the other state, so the last few take
    // the most tries. An empty grid has a count of 0 and never reaches the modulo.
    for (int changed = 0; changed < count; ++changed) {
        size_t index = size_t(std::rand() % mBlockCount);
        while (mBlocks[index] == visible)
            index = size_t(std::rand() % mBlockCount);
        mBlocks[index] = visible;
    }
}

int Transition_Block::_countInState(bool visible) const
{
    return static_cast<int>(std::count(mBlocks.begin(), mBlocks.end(), visible));
}

} // namespace Tavrin
