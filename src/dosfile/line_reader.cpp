#include "dosfile/line_reader.h"

#include <cstring>
#include <span>

#include "dosfile/dos_call_layer.h"
#include "dosfile/error_mapping.h"
#include "platform/dos_file_system.h"
#include "screen/string_access.h"

namespace orvante {

namespace {

constexpr uint8_t kReadAccess = 0;
constexpr uint8_t kFromStart = 0;
constexpr uint8_t kFromPosition = 1;
constexpr uint8_t kFromEnd = 2;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kEndOfFileMark = 0x1A;
constexpr size_t kLongestRead = 32767;  // the longest string there is

// The first CR or LF in the bytes, or nullptr.
const uint8_t* FirstLineEnd(const uint8_t* bytes, size_t n) {
    const auto* lf = static_cast<const uint8_t*>(std::memchr(bytes, kLineFeed, n));
    const size_t before = lf != nullptr ? static_cast<size_t>(lf - bytes) : n;
    const auto* cr = static_cast<const uint8_t*>(std::memchr(bytes, kCarriageReturn, before));
    return cr != nullptr ? cr : lf;
}

}  // namespace

void OpenFile(Machine& pc, const std::string& name, int16_t& handle) {
    DosLayerFrame frame(pc);
    handle = -1;
    if (!MakeDosName(pc, name)) {
        MapDosError(pc, dos_condition::kBadName);
        return;
    }
    // Read access only: the program never writes, so a read-only file opens
    // like any other.
    const auto opened =
        DosCall(frame, [&] { return pc.Files().Open(NameBufferText(pc), kReadAccess); });
    if (!opened) return;
    if (!opened->Ok()) {
        MapDosError(pc, RefineAccessDenied(pc, opened->error));
        return;
    }
    handle = static_cast<int16_t>(opened->value);
}

std::string ReadLine(Machine& pc, int16_t handle, std::string& buffer) {
    DosLayerFrame frame(pc);
    const size_t n = std::min(buffer.size(), kLongestRead);
    if (n == 0) {
        MapDosError(pc, dos_condition::kTooSmall);
        return {};
    }
    auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    const auto h = static_cast<uint16_t>(handle);
    const auto read =
        DosCall(frame, [&] { return pc.Files().Read(h, std::span<uint8_t>(bytes, n)); });
    if (!read) return {};
    if (!read->Ok()) {
        MapDosError(pc, read->error);
        return {};
    }
    const size_t r = read->value;
    if (r == 0) {
        MapDosError(pc, dos_condition::kEndOfFile);
        return {};
    }

    size_t length = r;
    const uint8_t* end = FirstLineEnd(bytes, r);
    if (end != nullptr) {
        // A CR takes the byte after it as its LF unseen; an LF found first
        // ends the line alone.
        length = static_cast<size_t>(end - bytes);
        const size_t used = length + (*end == kCarriageReturn ? 2 : 1);
        const auto moved = DosCall(frame, [&] {
            return pc.Files().MoveFilePointer(h, kFromPosition,
                                              static_cast<int64_t>(used) - static_cast<int64_t>(r));
        });
        if (!moved || !moved->Ok()) {
            if (moved) MapDosError(pc, moved->error);
            std::string piece;
            AssignStringBytes(piece, bytes, static_cast<uint16_t>(length));
            return piece;
        }
    }
    if (length > 0 && bytes[length - 1] == kEndOfFileMark) --length;
    if (length == 0) return {};
    if (end == nullptr && r == n) MapDosError(pc, dos_condition::kTooSmall);
    std::string piece;
    AssignStringBytes(piece, bytes, static_cast<uint16_t>(length));
    return piece;
}

void SeekFile(Machine& pc, int16_t handle, int64_t offset) {
    DosLayerFrame frame(pc);
    if (handle == 0) {
        MapDosError(pc, dos_condition::kStandardHandle);
        return;
    }
    const auto moved = DosCall(frame, [&] {
        return pc.Files().MoveFilePointer(static_cast<uint16_t>(handle), kFromStart, offset);
    });
    if (moved && !moved->Ok()) MapDosError(pc, moved->error);
}

int16_t AtEndOfFile(Machine& pc, int16_t handle) {
    DosLayerFrame frame(pc);
    const auto h = static_cast<uint16_t>(handle);
    auto& target = frame.state.findBuffer;
    const auto read =
        DosCall(frame, [&] { return pc.Files().Read(h, std::span<uint8_t>(target.data(), 1)); });
    if (!read) return -1;
    if (!read->Ok()) {
        MapDosError(pc, read->error);
        return -1;
    }
    if (read->value == 0) return -1;
    DosCall(frame, [&] { return pc.Files().MoveFilePointer(h, kFromPosition, -1); });
    return 0;
}

int64_t FileSize(Machine& pc, int16_t handle) {
    DosLayerFrame frame(pc);
    const auto h = static_cast<uint16_t>(handle);
    const auto here =
        DosCall(frame, [&] { return pc.Files().MoveFilePointer(h, kFromPosition, 0); });
    if (!here) return -1;
    if (!here->Ok()) {
        MapDosError(pc, here->error);
        return -1;
    }
    const auto size = DosCall(frame, [&] { return pc.Files().MoveFilePointer(h, kFromEnd, 0); });
    if (!size) return -1;
    if (!size->Ok()) {
        MapDosError(pc, size->error);
        return -1;
    }
    const auto back =
        DosCall(frame, [&] { return pc.Files().MoveFilePointer(h, kFromStart, here->value); });
    if (!back) return -1;
    if (!back->Ok()) {
        MapDosError(pc, back->error);
        return -1;
    }
    return size->value;
}

int64_t FilePosition(Machine& pc, int16_t handle) {
    DosLayerFrame frame(pc);
    const auto here = DosCall(frame, [&] {
        return pc.Files().MoveFilePointer(static_cast<uint16_t>(handle), kFromPosition, 0);
    });
    if (!here) return -1;
    if (!here->Ok()) {
        MapDosError(pc, here->error);
        return -1;
    }
    return here->value;
}

void CloseFile(Machine& pc, int16_t handle) {
    DosLayerFrame frame(pc);
    // The five standard handles of DOS are never closed.
    if (static_cast<uint16_t>(handle) <= 4) {
        MapDosError(pc, dos_condition::kStandardHandle);
        return;
    }
    const auto closed =
        DosCall(frame, [&] { return pc.Files().Close(static_cast<uint16_t>(handle)); });
    if (closed && *closed != 0) MapDosError(pc, *closed);
}

}  // namespace orvante
