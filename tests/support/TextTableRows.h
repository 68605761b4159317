// Reads a shipped tab-separated text table cell by cell, for tests that check
// what every row holds rather than what the text manager keeps of it.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// The table's rows, header first, each split into its cells; the TAB that ends
// every cell leaves no empty cell behind, a byte-order mark and CR are dropped,
// empty lines skipped. Empty when the file cannot be read.
std::vector<std::vector<std::string>> textTableRows(std::string const& path);

} // namespace TestSupport
