/*
 * Copies a file through its stream buffer, in binary mode so no byte is translated.
 */
#include "FileText.h"

#include <fstream>
#include <sstream>

namespace TestSupport {

std::string readWholeFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace TestSupport
