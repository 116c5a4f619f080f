/*
 * Answers DOS name lookups for host directories from one kept reading per directory path. Listing
 * stats the directory and hands back the kept reading while it still matches; otherwise it reads
 * the directory, has the folder's DosFolderNames give the 8.3 names, sorts, and stores a new
 * DosDirectoryListing. A listing refers to the names table inside the cache, so it must not
 * outlive the cache, and a listing kept from before sees aliases given later.
 */
#include "platform/dos_directory_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/machine.h"

namespace orvante {

namespace {

// A directory changed less than this before it was read may change again
// without its time moving on a file system of coarse times.
constexpr int64_t kUnsettledSeconds = 2;

// Entries sort by their names as DOS compares them.
bool UpperLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned bytes, code page characters above 127 sort after the ASCII ones; as
        // signed chars they could come first.
        return static_cast<unsigned char>(DosUpper(x)) < static_cast<unsigned char>(DosUpper(y));
    });
}

std::string Key(const ElevenCharacterName& eleven) {
    return std::string(eleven.begin(), eleven.end());
}

}  // namespace

// The keys of byHostName_ are views into the strings of entries_, so entries_ must not change once
// the maps are filled.
DosDirectoryListing::DosDirectoryListing(std::vector<DosDirectoryEntry> entries,
                                         const DosFolderNames& names)
    : entries_(std::move(entries)), names_(names) {
    byHostName_.reserve(entries_.size());
    byEleven_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const DosDirectoryEntry& e = entries_[i];
        byHostName_.emplace(e.hostName, i);
        byEleven_.emplace(Key(e.eleven), i);
        // Names without a PC form would otherwise all share one empty key; they are still found by
        // their alias.
        if (e.pcName.empty()) continue;
        // Of long names that differ only in case, the first in byte order.
        const auto [at, fresh] = byLongName_.emplace(DosUpper(e.pcName), i);
        // Entries come in 8.3 order, not host name order, so the names are compared: of
        // Readme.text and README.text the second wins, as E sorts before e.
        if (!fresh && e.hostName < entries_[at->second].hostName) at->second = i;
    }
}

const DosDirectoryEntry* DosDirectoryListing::EntryOfHostName(std::string_view hostName) const {
    const auto it = byHostName_.find(hostName);
    return it == byHostName_.end() ? nullptr : &entries_[it->second];
}

std::optional<std::string> DosDirectoryListing::HostNameOf(std::string_view dosName) const {
    const std::string_view name = WithoutTrailingBlanks(dosName);
    if (name.empty() || HasWildcards(name)) return std::nullopt;
    if (const std::string* owner = names_.OwnerOfAlias(name)) return *owner;
    if (const auto* e = EntryOfHostName(HostFormOfPcName(name))) return e->hostName;
    const auto byEleven = [&]() -> std::optional<std::string> {
        const auto it = byEleven_.find(Key(ElevenCharacterForm(name)));
        if (it == byEleven_.end()) return std::nullopt;
        return entries_[it->second].hostName;
    };
    // Only a valid 8.3 name is tried in this form before the long names. Beside LONGFILE.TXT,
    // asking for LONGFILENAME.TXT would otherwise be cut and open the wrong file although
    // longfilename.txt exists.
    if (IsValidShortName(name)) {
        if (auto host = byEleven()) return host;
    }
    if (const auto it = byLongName_.find(DosUpper(name)); it != byLongName_.end())
        return entries_[it->second].hostName;
    return byEleven();
}

std::shared_ptr<const DosDirectoryListing> DosDirectoryCache::Listing(
    const std::string& hostDirectory, uint64_t& hostCalls) {
    struct stat st {};
    ++hostCalls;
    if (::stat(hostDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    Folder& folder = folders_[hostDirectory];
    // Device and inode catch another directory put in this one's place with the same time.
    if (folder.listing && folder.settled && folder.mtimeSeconds == st.st_mtim.tv_sec &&
        folder.mtimeNanos == st.st_mtim.tv_nsec && folder.device == st.st_dev &&
        folder.inode == st.st_ino) {
        return folder.listing;
    }

    timespec startedAt{};
    ::clock_gettime(CLOCK_REALTIME, &startedAt);
    // The whole reading counts as one call, however many entries it has.
    ++hostCalls;
    DIR* dir = ::opendir(hostDirectory.c_str());
    if (dir == nullptr) {
        // Drops the reading but keeps the names, so aliases survive a directory that cannot be
        // opened for a while.
        folder.listing.reset();
        return nullptr;
    }
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir)) {
        // A long reading still lets the host refresh the screen.
        pc_.NoteWork();
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        names.emplace_back(d->d_name);
    }
    ::closedir(dir);

    std::vector<std::string> shortNames = folder.names.Assign(names);
    std::vector<DosDirectoryEntry> entries;
    entries.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        pc_.NoteWork();
        DosDirectoryEntry e;
        // Each derived form is made before its source string is moved away, here and for the host
        // name below.
        e.eleven = ElevenCharacterForm(shortNames[i]);
        e.shortName = std::move(shortNames[i]);
        e.pcName = PcFormOfHostName(names[i]).value_or(std::string{});
        e.hostName = std::move(names[i]);
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DosDirectoryEntry& a, const DosDirectoryEntry& b) {
                  return UpperLess(a.shortName, b.shortName);
              });
    // With a time of 100, a reading begun at 101 is unsettled and the next call reads again; one
    // begun at 102 is settled.
    folder.settled = st.st_mtim.tv_sec + kUnsettledSeconds <= startedAt.tv_sec;
    // These come from the stat made before the reading, so a change during it shows as a
    // difference at the next call.
    folder.mtimeSeconds = st.st_mtim.tv_sec;
    folder.mtimeNanos = st.st_mtim.tv_nsec;
    folder.device = st.st_dev;
    folder.inode = st.st_ino;
    folder.listing = std::make_shared<const DosDirectoryListing>(std::move(entries), folder.names);
    return folder.listing;
}

const DosFolderNames* DosDirectoryCache::NamesOf(const std::string& hostDirectory) const {
    const auto it = folders_.find(hostDirectory);
    // The pointer stays good across later calls: unordered_map does not move its elements, and
    // nothing here erases one.
    return it == folders_.end() ? nullptr : &it->second.names;
}

}  // namespace orvante
