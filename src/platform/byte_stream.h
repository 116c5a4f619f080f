#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvante {

// What one read from a stream gave.
struct StreamRead {
    enum class Status { Data, End, Failed, Stopped };
    Status status = Status::End;
    size_t count = 0;  // with Data, at least 1
    int error = 0;     // with Failed, the host's errno
};

// Where a copy or a decoder takes its bytes from: a pipe, a socket, a file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Waits for at least one byte, then gives what there is, up to
    // into.size().
    virtual StreamRead Read(std::span<uint8_t> into) = 0;
};

// Where they go: the spool, standard output.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes all of the bytes; false when the copy must end (the sink
    // failed, or was asked to stop).
    virtual bool Write(std::span<const uint8_t> bytes) = 0;
};

// A host descriptor read from its position on. With a stop descriptor, a
// read that waits also ends (Stopped) once that one becomes readable, so a
// side thread blocked on a quiet pipe can be told to go.
class HostByteSource : public ByteSource {
public:
    explicit HostByteSource(int fd, int stopFd = -1) : fd_(fd), stopFd_(stopFd) {}
    StreamRead Read(std::span<uint8_t> into) override;

private:
    int fd_;
    int stopFd_;
};

// A host descriptor written at its position, all of each write or a failure;
// the first failure's errno is kept.
class HostByteSink : public ByteSink {
public:
    explicit HostByteSink(int fd) : fd_(fd) {}
    bool Write(std::span<const uint8_t> bytes) override;
    int Error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

}  // namespace orvante
