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
    // A pipe whose bytes a sink may take straight from the kernel, without
    // reading them into memory (-1: none); WaitForData then waits for them
    // as Read would (Data once some are there, count 0).
    virtual int Pipe() const { return -1; }
    virtual StreamRead WaitForData() { return {StreamRead::Status::Data, 0, 0}; }
};

// Where they go: the spool, standard output.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes all of the bytes; false when the copy must end (the sink
    // failed, or was asked to stop).
    virtual bool Write(std::span<const uint8_t> bytes) = 0;
    // Takes up to `most` bytes straight from a pipe that has some: the count
    // taken, 0 at the pipe's end, kCannotSplice when this sink cannot (the
    // caller reads and writes them instead).
    static constexpr int64_t kCannotSplice = -2;
    virtual int64_t Splice(int /*pipe*/, size_t /*most*/) { return kCannotSplice; }
};

// A host descriptor read from its position on. With a stop descriptor, a
// read that waits also ends (Stopped) once that one becomes readable, so a
// side thread blocked on a quiet pipe can be told to go.
class HostByteSource : public ByteSource {
public:
    HostByteSource(int fd, int stopFd = -1);
    StreamRead Read(std::span<uint8_t> into) override;
    int Pipe() const override { return pipe_ ? fd_ : -1; }
    StreamRead WaitForData() override;

private:
    int fd_;
    int stopFd_;
    bool pipe_;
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
