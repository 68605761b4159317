#include "FuzzFileSource.h"

#include "engine/core/Logger.h"
#include "engine/core/PropertyList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <unistd.h>

namespace Fuzz {

namespace {

// Tried before the file system, whose priority is the default.
int const FUZZ_PRIORITY = Tavrin::FileManager::DEFAULT_HANDLER_PRIORITY - 10;

// Every diagnostic is formatted, so its arguments are read as in a test, but
// printed only when asked for: millions of runs raise millions of lines.
class FuzzLog : public Tavrin::Logger::Observer {
public:
    explicit FuzzLog(bool print) : mPrint(print) {}
    void logLine(char const* tag, Tavrin::Logger::Severity severity, char const* text) override
    {
        if (mPrint)
            std::fprintf(stderr, "[%s %d] %s\n", tag, int(severity), text);
    }

private:
    bool mPrint;
};

} // namespace

FuzzFileSource& FuzzFileSource::instance()
{
    static FuzzFileSource* source = nullptr;
    if (source == nullptr) {
        source = new FuzzFileSource();
        Tavrin::FileManager::getInstancePtr()->addFileHandler(FUZZ_PRIORITY, source);
        // Only the platform-free name: every read takes one attempt.
        Tavrin::FileManager::getInstancePtr()->setPlatformTags({""});
    }
    return *source;
}

FuzzFileSource::FuzzFileSource()
{
    char pattern[] = "/tmp/varno-fuzz-XXXXXX";
    char* made = mkdtemp(pattern);
    mFolder = made != nullptr ? made : "/tmp";
    Tavrin::Logger::setObserver(new FuzzLog(std::getenv("VARNO_FUZZ_LOG") != nullptr));
    // Damaged input is the point here: its warnings would drown libFuzzer's report.
    Tavrin::Logger::setConsoleSeverity(Tavrin::Logger::LOG_SILENT);
}

void FuzzFileSource::serve(std::string const& path, uint8_t const* data, size_t size)
{
    mPath = path;
    mBytes.assign(reinterpret_cast<char const*>(data), size);
}

std::string FuzzFileSource::writeFile(std::string const& name, uint8_t const* data, size_t size)
{
    std::string const path = mFolder + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    return path;
}

std::string FuzzFileSource::writeDatabase(std::string const& name, uint8_t const* data, size_t size)
{
    for (char const* side : {"-journal", "-wal", "-shm"})
        std::remove((mFolder + "/" + name + side).c_str());
    return writeFile(name, data, size);
}

void FuzzFileSource::fileExists(std::string const& name, Tavrin::SharedPtr<Tavrin::Callback> callback,
                                Tavrin::PropertyList const& userData)
{
    if (name != mPath) {
        _existFail(name, this, callback, userData);
        return;
    }
    _existSuccess(name, this);
    if (!callback.isNull()) {
        Tavrin::FileManager::FileExistsCallbackParameters params{name, true, name, getName(), &userData};
        callback->invoke(&params);
    }
}

void FuzzFileSource::readFile(std::string const& name, Tavrin::SharedPtr<Tavrin::Callback> callback,
                              Tavrin::PropertyList const& userData)
{
    if (name != mPath) {
        _readFail(name, this, callback, userData);
        return;
    }
    _readSuccess(name, this);
    // Exactly the input's size, so a read past its end is seen by the sanitizer.
    char* buffer = new char[mBytes.size()];
    std::memcpy(buffer, mBytes.data(), mBytes.size());
    if (callback.isNull()) {
        delete[] buffer;
        return;
    }
    Tavrin::FileManager::ReadFileCallbackParameters params{name, buffer, static_cast<uint32_t>(mBytes.size()), name,
                                                          getName(), &userData};
    callback->invoke(&params);
}

} // namespace Fuzz
