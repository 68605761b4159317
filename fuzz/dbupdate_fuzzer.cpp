// The companion import: the bytes as the companion edition's save database,
// carried into a fresh copy of the seed save database each run.
#include "FuzzFileSource.h"

#include "game/app/dbupdate.h"

#include <fstream>
#include <sstream>

namespace {

std::string const& seedBytes()
{
    static std::string const bytes = [] {
        std::ifstream in(VARNO_FUZZ_SEED_DATABASE, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource& source = Fuzz::FuzzFileSource::instance();
    std::string const& seed = seedBytes();
    std::string const fullPath =
        source.writeDatabase("varno.db", reinterpret_cast<uint8_t const*>(seed.data()), seed.size());
    std::string const litePath = source.writeDatabase("lite.db", data, size);
    Varno::updateFullDBFromLiteDB(litePath, fullPath);
    return 0;
}
