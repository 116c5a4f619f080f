/*
 * Copies a descriptor to standard output through PassText, then turns the way the copy ended into
 * an exit code and, on failure, one line on standard error.
 */
#include "command_line/copy_through.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/byte_stream.h"
#include "platform/stream_text.h"

namespace orvante {

int CopyThrough(int inputFd, const std::string& inputName, bool decode) {
    HostByteSource in(inputFd);
    HostByteSink out(STDOUT_FILENO);
    const TextEnd end = PassText(in, out, decode);
    switch (end.status) {
        case TextEnd::Status::Complete:
            return 0;
        case TextEnd::Status::Damaged:
            std::fprintf(stderr,
                         "orvante: %s: the %s data is damaged; the rest could not be decoded\n",
                         inputName.c_str(), CompressionName(end.format));
            return 1;
        case TextEnd::Status::SourceFailed:
            std::fprintf(stderr, "orvante: %s: %s\n", inputName.c_str(), std::strerror(end.error));
            return 1;
        case TextEnd::Status::Stopped:
            break;
    }
    // Only Stopped comes here: the sink took no more bytes, so the reason is in out.Error(), not
    // in end.error as for a failed source.
    std::fprintf(stderr, "orvante: standard output: %s\n", std::strerror(out.Error()));
    return 1;
}

}  // namespace orvante
