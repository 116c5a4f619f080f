/*
 * Moves bytes between memory and host descriptors, trying interrupted calls again so that callers
 * see only data, an end, a stop or a failure. With a stop descriptor, each read first waits in
 * poll for either one; without it, the wait is in read itself.
 */
#include "platform/byte_stream.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvante {

HostByteSource::HostByteSource(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {
    struct stat st {};
    pipe_ = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

StreamRead HostByteSource::WaitForData() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int ready = ::poll(fds, stopFd_ >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return {StreamRead::Status::Failed, 0, errno};
        }
        // Looked at before the data, so a stop wins even when bytes are waiting too.
        if (stopFd_ >= 0 && fds[1].revents != 0) return {StreamRead::Status::Stopped, 0, 0};
        return {StreamRead::Status::Data, 0, 0};  // readable, or at its end
    }
}

StreamRead HostByteSource::Read(std::span<uint8_t> into) {
    for (;;) {
        if (stopFd_ >= 0) {
            const StreamRead ready = WaitForData();
            if (ready.status != StreamRead::Status::Data) return ready;
        }
        const ssize_t n = ::read(fd_, into.data(), into.size());
        if (n > 0) return {StreamRead::Status::Data, static_cast<size_t>(n), 0};
        // An empty span would land here too and pass for the end, so into must have room.
        if (n == 0) return {StreamRead::Status::End, 0, 0};
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            // A descriptor that does not block: wait for it as for the stop.
            if (stopFd_ < 0) {
                pollfd readable{fd_, POLLIN, 0};
                ::poll(&readable, 1, -1);
            }
            continue;
        }
        return {StreamRead::Status::Failed, 0, errno};
    }
}

bool HostByteSink::Write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        // A write may take only part: of 10 bytes with 4 taken, the next round offers the last 6.
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace orvante
