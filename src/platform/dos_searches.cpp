/*
 * Finds the files that match a DOS pattern and hands them out one by one through the transfer
 * area. FindFirst keeps a Search under a new number, Deliver moves it to the next file that fits,
 * and Put writes the result together with the number and position. FindNext reads those two back
 * from the area, so several searches can run in turn as long as each result area is kept. A search
 * goes away when it runs out or when newer ones push it out.
 */
#include "platform/dos_searches.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "platform/dos_failures.h"
#include "platform/dos_paths.h"

namespace orvante {

namespace {

// A program may leave a search before its end, and only running out removes one, so their number
// needs a bound.
constexpr size_t kSearchesKept = 32;

void Put16(std::span<uint8_t> area, size_t at, uint16_t v) {
    area[at] = static_cast<uint8_t>(v);
    area[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::span<uint8_t> area, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
        area[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(std::span<const uint8_t> area, size_t at) {
    uint32_t v = 0;
    // The byte is widened before the shift, since a high byte shifted by 24 as an int would reach
    // the sign bit.
    for (size_t i = 0; i < 4; ++i)
        v |= uint32_t{area[at + i]} << (8 * i);
    return v;
}

}  // namespace

DosSearches::DosSearches(DosPaths& paths, DosFailures& failures)
    : paths_(paths), failures_(failures) {}

// Put writes 43 bytes without checking, so a shorter area is refused here. Only the span is kept,
// not the bytes.
void DosSearches::SetTransferArea(std::span<uint8_t> area) {
    transferArea_ =
        area.size() >= find_result::kSize ? area : std::span<uint8_t>(defaultTransferArea_);
}

// next moves past an entry before the entry is tested, so the position Put records is where find
// next goes on.
DosError DosSearches::Deliver(Search& search, uint32_t id) {
    const auto& entries = search.listing->Entries();
    // The position may come from the program's memory and hold anything; one past the end just
    // means no more files.
    while (search.next < std::min(search.end, entries.size())) {
        const DosDirectoryEntry& e = entries[search.next++];
        if (!WildcardMatches(search.pattern, e.eleven)) continue;
        const bool hidden = !e.hostName.empty() && e.hostName.front() == '.';
        if (hidden && !(search.attributes & file_attribute::kHidden)) continue;
        struct stat st {};
        // The listing may be older than the directory, so the file is looked at again; folders,
        // devices and files since deleted are passed over.
        if (!paths_.HostStat(InHost(search.hostDirectory, e.hostName), st) || !S_ISREG(st.st_mode))
            continue;

        Put(search.pattern, search.attributes, id, search.next, st, hidden, e.shortName);
        return DosError::None;
    }
    // This destroys the Search that search refers to, so nothing may use it afterwards.
    searches_.erase(id);
    return failures_.Fail(DosError::NoMoreFiles);
}

void DosSearches::Put(const ElevenCharacterName& pattern, uint8_t attributes, uint32_t id,
                      size_t next, const struct stat& st, bool hidden,
                      const std::string& shortName) {
    std::span<uint8_t> dta = transferArea_;
    // Clearing first also supplies the zero byte after the name, which may have at most 12
    // characters.
    std::fill(dta.begin(), dta.begin() + find_result::kSize, uint8_t{0});
    dta[0] = kDriveC + 1;
    std::copy(pattern.begin(), pattern.end(), dta.begin() + 1);
    dta[12] = attributes;
    // The number takes bytes 13 to 16 and the position 17 to 20, just below the attribute at 21;
    // FindNext reads the same places.
    Put32(dta, 13, id);
    Put32(dta, 17, static_cast<uint32_t>(next));
    uint8_t attribute = file_attribute::kArchive;
    // Read-only means that nobody has write permission, not that this process lacks it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attribute |= file_attribute::kReadOnly;
    if (hidden) attribute |= file_attribute::kHidden;
    dta[find_result::kAttribute] = attribute;
    std::tm local{};
    const time_t mtime = st.st_mtim.tv_sec;
    ::localtime_r(&mtime, &local);
    // tm_year counts from 1900 and DOS from 1980 in seven bits: 2024 is 124 and becomes 44, while
    // years before 1980 become 0.
    const int year = std::clamp(local.tm_year - 80, 0, 127);
    // 13:45:30 gives 26624 + 1440 + 15, or 6DAFh; odd seconds are rounded down.
    Put16(dta, find_result::kTime,
          static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2)));
    Put16(dta, find_result::kDate,
          static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday));
    Put32(dta, find_result::kFileSize,
          st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size));
    std::copy(shortName.begin(), shortName.end(), dta.begin() + find_result::kName);
}

DosError DosSearches::FindAttached(const std::string& name, uint8_t attributes,
                                   const struct stat& st) {
    // Search 0 is never kept: find next finds no more.
    Put(ElevenCharacterForm(name), attributes, 0, 0, st, false, name);
    return DosError::None;
}

DosError DosSearches::FindFirst(const DosPath& path, uint8_t attributes) {
    auto dir = paths_.ResolveDirectory(path, path.parts.size() - 1);
    if (!dir.Ok()) return dir.error;
    const std::string& pattern = path.parts.back();
    if (pattern.empty() || pattern == "." || pattern == "..")
        return failures_.Fail(DosError::FileNotFound);
    Search search;
    search.hostDirectory = JoinHost(dir.value);
    search.listing = paths_.Listing(search.hostDirectory);
    if (search.listing == nullptr) return paths_.UnlistableError(search.hostDirectory);
    search.pattern = WildcardForm(pattern);
    search.attributes = attributes;
    search.end = search.listing->Entries().size();
    // A name without wildcards finds the one file that opening it would
    // open, never another with a similar 11-character form.
    if (!HasWildcards(pattern)) {
        const auto host = search.listing->HostNameOf(pattern);
        const DosDirectoryEntry* e = host ? search.listing->EntryOfHostName(*host) : nullptr;
        if (e == nullptr) return failures_.Fail(DosError::FileNotFound);
        // The search is narrowed to this one entry: at index 7, next is 7 and end is 8. Deliver
        // still applies its tests for hidden and regular files.
        search.pattern = e->eleven;
        search.next = search.listing->IndexOf(*e);
        search.end = search.next + 1;
    }
    const uint32_t id = nextSearchId_++;
    // The map is ordered by number, so the first is the lowest; it goes before the new search is
    // added.
    if (searches_.size() >= kSearchesKept) searches_.erase(searches_.begin());
    auto& kept = searches_[id] = search;
    const DosError e = Deliver(kept, id);
    // Running out at once means nothing matched, which find first reports as 2 rather than 18.
    return e == DosError::NoMoreFiles ? failures_.Fail(DosError::FileNotFound) : e;
}

DosError DosSearches::FindNext() {
    if (transferArea_.size() < find_result::kSize) return failures_.Fail(DosError::NoMoreFiles);
    const uint32_t id = Get32(transferArea_, 13);
    auto it = searches_.find(id);
    if (it == searches_.end()) return failures_.Fail(DosError::NoMoreFiles);
    // The area's position overrides the stored one, so a program that puts back an earlier result
    // continues from there.
    it->second.next = Get32(transferArea_, 17);
    return Deliver(it->second, id);
}

}  // namespace orvante
