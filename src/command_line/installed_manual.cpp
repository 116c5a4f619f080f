/*
 * Looks for the manual relative to the running program's folder, so the result does not depend on
 * the current directory.
 */
#include "command_line/installed_manual.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace orvante {

namespace {

// The folder of the running program, from the kernel's own record of it.
std::string ProgramFolder() {
    char path[PATH_MAX];
    // readlink writes no ending zero; the string is built from the returned length instead.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

}  // namespace

std::vector<std::string> InstalledManuals() {
    const std::string folder = ProgramFolder();
    if (folder.empty()) return {};
    std::vector<std::string> found;
    // From "/usr/bin" the first place resolves to "/usr/share/orvante/ORVA4.DOC". The order here
    // is the order of the result.
    for (const char* place : {"/../share/orvante/ORVA4.DOC", "/ORVA4.DOC"}) {
        char resolved[PATH_MAX];
        struct stat st {};
        if (::realpath((folder + place).c_str(), resolved) != nullptr &&
            ::stat(resolved, &st) == 0 && S_ISREG(st.st_mode)) {
            found.emplace_back(resolved);
        }
    }
    return found;
}

}  // namespace orvante
