#pragma once
#include <optional>
#include <string>

namespace orvante {

class DosFileSystem;

// The file named on the command line as the host has it: its folder made
// absolute (links in it followed), its own name as given.
struct HostFile {
    std::string folder;
    std::string name;
};

// The file, or why it cannot be viewed, in the words of the C library
// ("No such file or directory", "Is a directory", "Permission denied").
struct FileArgument {
    std::optional<HostFile> file;
    std::string error;
};

// Checks the name the way the viewer will use it: it must open for reading
// and be a regular file. Opening does not block (a FIFO is refused, not
// waited on) and nothing is read.
FileArgument CheckFileArgument(const std::string& argument);

// The names the file list gives that file: its folder as a DOS path ending
// in "\" (the root is "C:\\", as the list's default path has it there) and
// its 8.3 name or alias.
struct DosFileNames {
    std::string path;
    std::string name;
};
DosFileNames DosNamesOf(DosFileSystem& files, const HostFile& file);

}  // namespace orvante
