#pragma once

namespace orvante {

class Machine;

// DOS's file services on the host file system (open, read, seek, close, find
// first and next, current drive and directory).
class DosFileSystem {
public:
    explicit DosFileSystem(Machine& machine) : pc_(machine) {}

private:
    [[maybe_unused]] Machine& pc_;
};

}  // namespace orvante
