#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/owned_fd.h"

namespace orvante {

class Spool;
struct DosPath;

// The files DOS serves from a descriptor of their own rather than from a
// host name: standard input, under a name of its own that no host file can
// ever be seen by (it holds characters DOS never allows in a file name),
// and the decoded text of a compressed host file, which a side thread
// writes into a spool as the file is opened.
class DosSpools {
public:
    struct Attached {
        std::string name;
        OwnedFd file;                  // read by every handle opened on it (a copy of it)
        std::shared_ptr<Spool> spool;  // for a stream; none for a file read in place
    };

    // A file known by name on drive C:, in every folder as DOS's devices
    // are, whose bytes are the descriptor's (a regular file: a stream's
    // spool, or a file given as standard input).
    void Attach(std::string name, OwnedFd file, std::shared_ptr<Spool> spool);
    // The attached file a path names: its last component, without regard
    // to case or trailing blanks.
    const Attached* Named(const DosPath& path) const;

    // The decoded text of a compressed host file open on fd (its first bytes
    // say so): a spool being written, the same one while the file stays as
    // it was, so that viewing and then printing decode it once. Nothing for
    // a file that is not compressed.
    std::shared_ptr<Spool> DecodedTextOf(int fd);
    // A stream's spool (may never end), not a file's decoded text.
    bool IsStream(const Spool* spool) const;

private:
    std::vector<Attached> attached_;
    struct Decoded {
        dev_t device;
        ino_t inode;
        off_t size;
        int64_t mtimeNanos;
        std::shared_ptr<Spool> spool;
    };
    std::optional<Decoded> last_;
};

}  // namespace orvante
