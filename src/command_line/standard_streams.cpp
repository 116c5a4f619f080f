/*
 * Asks the system what the standard descriptors are and opens the controlling terminal.
 */
#include "command_line/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvante {

StandardInput KindOfStandardInput() {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) return StandardInput::Closed;
    // Asked before the file mode: a terminal is not a regular file and would count as Stream.
    if (::isatty(STDIN_FILENO)) return StandardInput::Terminal;
    return S_ISREG(st.st_mode) ? StandardInput::RegularFile : StandardInput::Stream;
}

bool StandardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) != 0;
}

int OpenControllingTerminal() {
    return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

}  // namespace orvante
