#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos_folder_names.h"
#include "platform/dos_names.h"

namespace orvante {

class Machine;

// One entry of a host directory as DOS sees it: its host name, its 8.3 name
// (its own or an alias) and, when the PC can show the host name, that name
// in code page 437.
struct DosDirectoryEntry {
    std::string hostName;
    std::string shortName;
    std::string pcName;  // empty when the host name has no PC form
    ElevenCharacterName eleven;
};

// One reading of a host directory, its entries sorted by the upper-case 8.3
// name. A search keeps the reading it started on.
class DosDirectoryListing {
public:
    DosDirectoryListing(std::vector<DosDirectoryEntry> entries, const DosFolderNames& names);

    const std::vector<DosDirectoryEntry>& Entries() const { return entries_; }
    // The entry of a host name, exactly as the host spells it.
    const DosDirectoryEntry* EntryOfHostName(std::string_view hostName) const;
    size_t IndexOf(const DosDirectoryEntry& entry) const {
        return static_cast<size_t>(&entry - entries_.data());
    }

    // The host name a DOS name (no wildcards) stands for here; every service
    // asks this. Trailing blanks do not count. In this order: an alias given
    // in this folder (its file, even when it has gone: then nothing opens),
    // the exact host name, an 8.3 name, a long name without regard to case,
    // and last the name cut to 8.3 fields as DOS cuts it.
    std::optional<std::string> HostNameOf(std::string_view dosName) const;

private:
    std::vector<DosDirectoryEntry> entries_;
    const DosFolderNames& names_;
    std::unordered_map<std::string_view, size_t> byHostName_;
    std::unordered_map<std::string, size_t> byEleven_;
    std::unordered_map<std::string, size_t> byLongName_;  // upper-case PC name
};

// The readings of the directories DOS has looked at. A directory is read
// again when its modification time (or identity) changes, and while that
// time is too recent to tell a later change by; its names live on from one
// reading to the next.
class DosDirectoryCache {
public:
    explicit DosDirectoryCache(Machine& pc) : pc_(pc) {}

    // The reading of an absolute host directory, fresh; nullptr when it
    // cannot be read. hostCalls counts the calls made to the host.
    std::shared_ptr<const DosDirectoryListing> Listing(const std::string& hostDirectory,
                                                       uint64_t& hostCalls);
    // The folder's names table when the folder has ever been read.
    const DosFolderNames* NamesOf(const std::string& hostDirectory) const;

private:
    struct Folder {
        bool settled = false;  // its time is old enough to trust
        int64_t mtimeSeconds = 0;
        int64_t mtimeNanos = 0;
        uint64_t device = 0;
        uint64_t inode = 0;
        std::shared_ptr<const DosDirectoryListing> listing;
        DosFolderNames names;
    };
    Machine& pc_;
    std::unordered_map<std::string, Folder> folders_;
};

}  // namespace orvante
