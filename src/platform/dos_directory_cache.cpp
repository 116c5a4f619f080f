/*
 * Turns a host directory into a list that pairs each entry's host name with an 8.3 name, and keeps
 * the list under the directory's path. A request first stats the directory and reuses the kept
 * list while its modification time, device and inode are unchanged; otherwise the directory is
 * read afresh, short names are made for all entries together, and the result is sorted. The
 * pointers handed out lead into the cache, so they hold only until that directory is read again or
 * dropped.
 */
#include "platform/dos_directory_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace orvante {

namespace {

// Entries sort by their names as DOS compares them.
bool UpperLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned bytes, so that codes from 128 up sort after the ASCII letters even
        // where char is signed.
        return static_cast<unsigned char>(DosUpper(x)) < static_cast<unsigned char>(DosUpper(y));
    });
}

}  // namespace

const DosDirectoryEntry* DosDirectoryListing::FindShortName(std::string_view name) const {
    for (const auto& e : entries) {
        if (DosNamesEqual(e.shortName, name)) return &e;
    }
    return nullptr;
}

const DosDirectoryEntry* DosDirectoryListing::FindHostName(std::string_view name) const {
    for (const auto& e : entries) {
        if (DosNamesEqual(e.hostName, name)) return &e;
    }
    return nullptr;
}

const DosDirectoryListing* DosDirectoryCache::Listing(const std::string& hostDirectory,
                                                      uint64_t& hostCalls) {
    struct stat st {};
    ++hostCalls;
    // stat follows symbolic links, so a link to a directory is listed too; a path that has gone
    // loses its kept listing.
    if (::stat(hostDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        cache_.erase(hostDirectory);
        return nullptr;
    }
    auto it = cache_.find(hostDirectory);
    if (it != cache_.end() && it->second.mtimeSeconds == st.st_mtim.tv_sec &&
        it->second.mtimeNanos == st.st_mtim.tv_nsec && it->second.device == st.st_dev &&
        it->second.inode == st.st_ino) {
        return &it->second.listing;
    }

    ++hostCalls;
    DIR* dir = ::opendir(hostDirectory.c_str());
    if (dir == nullptr) {
        cache_.erase(hostDirectory);
        return nullptr;
    }
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        names.emplace_back(d->d_name);
    }
    ::closedir(dir);

    const std::vector<std::string> shortNames = ShortNamesOf(names);
    Cached fresh;
    fresh.mtimeSeconds = st.st_mtim.tv_sec;
    fresh.mtimeNanos = st.st_mtim.tv_nsec;
    fresh.device = st.st_dev;
    fresh.inode = st.st_ino;
    fresh.listing.entries.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // shortNames[i] belongs to names[i], so the pairs must be built before anything is sorted.
        fresh.listing.entries.push_back(
            {std::move(names[i]), shortNames[i], ElevenCharacterForm(shortNames[i])});
    }
    std::sort(fresh.listing.entries.begin(), fresh.listing.entries.end(),
              [](const DosDirectoryEntry& a, const DosDirectoryEntry& b) {
                  return UpperLess(a.shortName, b.shortName);
              });
    auto& slot = cache_[hostDirectory];
    slot = std::move(fresh);
    return &slot.listing;
}

}  // namespace orvante
