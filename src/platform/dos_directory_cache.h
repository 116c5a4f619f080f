#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos_names.h"

namespace orvante {

// One host directory as DOS sees it: every entry's host name with its 8.3
// name (its own or an alias), sorted by the upper-case 8.3 name.
struct DosDirectoryEntry {
    std::string hostName;
    std::string shortName;
    ElevenCharacterName eleven;
};

struct DosDirectoryListing {
    std::vector<DosDirectoryEntry> entries;

    const DosDirectoryEntry* FindShortName(std::string_view name) const;
    const DosDirectoryEntry* FindHostName(std::string_view name) const;
};

// Listings of the directories DOS has looked at, each read again when the
// directory's modification time (or identity) changes, so that aliases stay
// the same while a directory is unchanged.
class DosDirectoryCache {
public:
    // The listing of an absolute host directory, or nothing when it cannot
    // be read. hostCalls counts the calls made to the host.
    const DosDirectoryListing* Listing(const std::string& hostDirectory, uint64_t& hostCalls);

private:
    struct Cached {
        int64_t mtimeSeconds = 0;
        int64_t mtimeNanos = 0;
        uint64_t device = 0;
        uint64_t inode = 0;
        DosDirectoryListing listing;
    };
    std::unordered_map<std::string, Cached> cache_;
};

}  // namespace orvante
