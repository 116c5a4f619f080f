/*
 * Splits a command-line name into an absolute folder and a last name, after checking that it opens
 * as a regular file, and turns such a pair into its DOS names.
 */
#include "command_line/file_argument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos_file_system.h"

namespace orvante {

FileArgument CheckFileArgument(const std::string& argument) {
    const int fd = ::open(argument.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {std::nullopt, std::strerror(errno)};
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    // Kept before close, which may change errno.
    const int statError = errno;
    ::close(fd);
    if (!known) return {std::nullopt, std::strerror(statError)};
    if (S_ISDIR(st.st_mode)) return {std::nullopt, std::strerror(EISDIR)};
    if (!S_ISREG(st.st_mode)) return {std::nullopt, "Not a regular file"};

    // "docs/a.txt" gives the folder "docs", "/a.txt" gives "/" and "a.txt" gives ".". Only the
    // folder is resolved, so a link named as the file keeps its own name.
    const size_t slash = argument.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : argument.substr(0, slash);
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr)
        return {std::nullopt, std::strerror(errno)};
    return {HostFile{resolved, argument.substr(slash == std::string::npos ? 0 : slash + 1)}, {}};
}

DosFileNames DosNamesOf(DosFileSystem& files, const HostFile& file) {
    // The root's own slash is dropped, else the path would begin with two.
    const std::string hostPath = (file.folder == "/" ? "" : file.folder) + "/" + file.name;
    const std::string dosPath = files.DosPathOf(hostPath);
    const size_t split = dosPath.rfind('\\');
    return {files.DosPathOf(file.folder) + "\\", dosPath.substr(split + 1)};
}

}  // namespace orvante
