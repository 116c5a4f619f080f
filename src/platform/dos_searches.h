#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "platform/dos_names.h"
#include "platform/dos_results.h"

struct stat;

namespace orvante {

class DosDirectoryListing;
class DosFailures;
class DosPaths;
struct DosPath;

// Find first and next: the files of a directory that match a pattern, in
// the byte order of their 8.3 names, delivered one at a time as DOS's
// 43-byte find result in the disk transfer area. A search works on the
// reading of the directory that find first saw, and finds its way back
// from the state DOS keeps in the result's first 21 bytes.
class DosSearches {
public:
    DosSearches(DosPaths& paths, DosFailures& failures);

    // 1Ah: at least 43 bytes, else the default area; it must outlive the
    // searches made with it.
    void SetTransferArea(std::span<uint8_t> area);
    // 4Eh on drive C:: error 2 when nothing matches, 3 for a path that is
    // not there.
    DosError FindFirst(const DosPath& path, uint8_t attributes);
    // 4Eh for a file DOS knows by name alone (standard input): its find
    // result from the host's word on its descriptor; find next finds no more.
    DosError FindAttached(const std::string& name, uint8_t attributes, const struct stat& st);
    // 4Fh: 18 when there are no more.
    DosError FindNext();

private:
    struct Search {
        std::shared_ptr<const DosDirectoryListing> listing;
        std::string hostDirectory;
        ElevenCharacterName pattern{};
        uint8_t attributes = 0;
        size_t next = 0;
        size_t end = 0;
    };
    DosError Deliver(Search& search, uint32_t id);
    // Fills the find result for one file.
    void Put(const ElevenCharacterName& pattern, uint8_t attributes, uint32_t id, size_t next,
             const struct stat& st, bool hidden, const std::string& shortName);

    DosPaths& paths_;
    DosFailures& failures_;
    std::array<uint8_t, 128> defaultTransferArea_{};
    std::span<uint8_t> transferArea_{defaultTransferArea_};
    std::map<uint32_t, Search> searches_;
    uint32_t nextSearchId_ = 1;
};

}  // namespace orvante
