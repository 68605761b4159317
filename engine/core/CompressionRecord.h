// The value range a quantised curve quantity is spread over; curve collections
// store one per quantity kind (8 bytes: lowest, highest).
#pragma once

namespace Tavrin {

struct CompressionRecord {
    float lowest;
    float highest;
};

} // namespace Tavrin
