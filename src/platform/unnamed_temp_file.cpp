#include "platform/unnamed_temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace orvante {

OwnedFd OpenUnnamedTempFileIn(const std::string& folder, bool withoutName) {
    if (withoutName) {
        OwnedFd file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        // Any other failure is the folder's own; a file system without
        // O_TMPFILE (or an old kernel) says so with one of these.
        if (file || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return file;
    }
    std::string name = folder;
    if (name.empty() || name.back() != '/') name += '/';
    name += "orvante-XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    OwnedFd file(::mkostemp(pattern.data(), O_CLOEXEC));
    if (file) ::unlink(pattern.data());
    return file;
}

OwnedFd OpenUnnamedTempFile() {
    if (const char* folder = ::getenv("TMPDIR"); folder && *folder) {
        OwnedFd file = OpenUnnamedTempFileIn(folder);
        if (file) return file;
    }
    return OpenUnnamedTempFileIn("/tmp");
}

}  // namespace orvante
