#pragma once
// Folders of many files, made quickly: empty files with 8.3 names that say
// their number (F0000001.TXT on), one host call each.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvante::testing {

inline std::string NumberedName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.TXT", number);
    return name;
}

// Files `from` to `to`, both included.
inline void MakeNumberedFiles(const std::filesystem::path& folder, int from, int to) {
    for (int n = from; n <= to; ++n) {
        const int fd =
            ::open((folder / NumberedName(n)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot make " + NumberedName(n));
        ::close(fd);
    }
}

}  // namespace orvante::testing
