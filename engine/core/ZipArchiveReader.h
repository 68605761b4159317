// Reads content from a zip archive: indexes every entry once by name, then
// opens any entry straight from its recorded position and reads it whole.
#pragma once

#include "engine/core/Noncopyable.h"

#include <unzip.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tavrin {

class ZipArchiveReader : private Utilities::noncopyable_::noncopyable {
public:
    // Where an entry lives: what the archive keeps for its current entry.
    struct FileLocation {
        unz_file_info64 info;
        uint64_t localHeaderOffset;
        uint64_t entryNumber;
        uint64_t directoryPosition;
    };

    explicit ZipArchiveReader(std::string const& path);
    ~ZipArchiveReader();

    std::vector<std::string> getFilenames();
    // False when the name is not indexed or the entry cannot be opened; the
    // reader then has no current entry (size 0, reads fail).
    bool openFile(std::string const& name);
    uint32_t getCurrentFileSize();
    // What the current entry's directory record claims, before anything is read.
    uint64_t getCurrentUncompressedSize() const;
    uint64_t getCurrentCompressedSize() const;
    // Bytes read, or a negative minizip code. Anything short of the whole
    // entry, or an entry whose checksum does not match, is negative.
    int readCurrentFile(void* buffer);

    unzFile mArchive;
    std::map<std::string, FileLocation> mEntries;
    unz_file_info64 mCurrentInfo;

private:
    void _buildIndex(std::string const& path);
    void _clearCurrent();
};

// The current-entry query, widened by the entry's local-header offset, its
// number in the central directory and the position of its record there. Any
// output may be null. Asking for the local-header offset opens the entry's
// local header, which closes an entry left open.
int unzGetCurrentFileInfoAndLocation64(unzFile file, unz_file_info64* fileInfo,
                                       uint64_t* localHeaderOffset, char* fileName,
                                       uLong fileNameBufferSize, void* extraField,
                                       uLong extraFieldBufferSize, char* comment,
                                       uLong commentBufferSize, uint64_t* entryNumber,
                                       uint64_t* directoryPosition);

// Makes the entry described by the location current without walking the
// central directory: UNZ_PARAMERROR for a null handle, UNZ_END_OF_LIST_OF_FILE
// for an archive without entries, otherwise minizip's answer to the move.
int unzLocateFileImmediate(unzFile file, ZipArchiveReader::FileLocation location);

} // namespace Tavrin
