#include "dosfile/line_reader.h"

#include <bit>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dosfile/dos_call_layer.h"
#include "dosfile/error_mapping.h"
#include "dosfile/line_end.h"
#include "platform/dos_file_system.h"

namespace orvante {

namespace {

constexpr uint8_t kReadAccess = 0;
constexpr uint8_t kFromStart = 0;
constexpr uint8_t kFromPosition = 1;
constexpr uint8_t kFromEnd = 2;
constexpr size_t kLongestRead = 32767;  // the longest string there is

// Copies n bytes and gives the offset of the first CR or LF among them, or n.
// With SSE2 the copy and the search are one pass over sixteen bytes at a
// time, and nothing in the pass branches on the bytes: a read is one short
// line whose end falls anywhere in it, so a search that stopped at the first
// sixteen bytes holding it would mispredict on almost every line.
size_t CopyAndFindLineEnd(const uint8_t* from, uint8_t* to, size_t n) {
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i cr = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
        const __m128i lf = _mm_set1_epi8(static_cast<char>(kLineFeed));
        // Copies the sixteen bytes at an offset; bit i of the result stands
        // for the byte at + i being a line end.
        const auto step = [&](size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v);
            return static_cast<uint64_t>(static_cast<uint16_t>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
        };
        // The first end in a group of up to 64 bytes from base, or all ones.
        const auto firstIn = [](size_t base, uint64_t group) {
            const size_t none = size_t{0} - static_cast<size_t>(group == 0);
            return (base + static_cast<size_t>(std::countr_zero(group))) | none;
        };
        size_t first = n;
        size_t base = 0;
        for (; base + 64 <= n; base += 64) {
            const uint64_t group =
                step(base) | step(base + 16) << 16 | step(base + 32) << 32 | step(base + 48) << 48;
            first = std::min(first, firstIn(base, group));
        }
        if (base < n) {
            // The last 1 to 63 bytes: whole sixteens, then the last sixteen
            // bytes taken where they end (bytes seen twice give the same
            // bits twice), so that nothing past the n bytes is touched.
            uint64_t group = 0;
            size_t at = base;
            for (; at + 16 < n; at += 16)
                group |= step(at) << (at - base);
            const size_t last = n - 16;
            group |= last >= base ? step(last) << (last - base) : step(last) >> (base - last);
            first = std::min(first, firstIn(base, group));
        }
        return first;
    }
#endif
    std::memcpy(to, from, n);
    const uint8_t* end = FirstLineEnd(from, n);
    return end != nullptr ? static_cast<size_t>(end - from) : n;
}

// Moves the file pointer past an LF that stands at it, as the end of the
// CR before it; false, with the error mapped, when the look fails.
bool SkipLineFeed(DosLayerFrame& frame, uint16_t h) {
    Machine& pc = frame.pc;
    DosFileSystem& files = pc.Files();
    if (const auto ahead = files.BufferedBytes(h); !ahead.empty()) {
        if (ahead[0] != kLineFeed) return true;
        const auto moved =
            DosCall(frame, [&] { return files.MoveFilePointer(h, kFromPosition, 1); });
        if (moved && !moved->Ok()) MapDosError(pc, moved->error);
        return moved && moved->Ok();
    }
    auto& target = frame.state.findBuffer;
    const auto read =
        DosCall(frame, [&] { return files.Read(h, std::span<uint8_t>(target.data(), 1)); });
    if (!read) return false;
    if (!read->Ok()) {
        MapDosError(pc, read->error);
        return false;
    }
    if (read->value == 0 || target[0] == kLineFeed) return true;
    const auto back = DosCall(frame, [&] { return files.MoveFilePointer(h, kFromPosition, -1); });
    if (back && !back->Ok()) MapDosError(pc, back->error);
    return back && back->Ok();
}

}  // namespace

void OpenFile(Machine& pc, const std::string& name, int16_t& handle) {
    DosLayerFrame frame(pc);
    handle = -1;
    if (!MakeDosName(pc, name)) {
        MapDosError(pc, DosCondition::BadName);
        return;
    }
    // Read access only: the program never writes, so a read-only file opens
    // like any other.
    const auto opened =
        DosCall(frame, [&] { return pc.Files().Open(NameBufferText(pc), kReadAccess); });
    if (!opened) return;
    if (!opened->Ok()) {
        MapOpenError(pc, opened->error);
        return;
    }
    handle = static_cast<int16_t>(opened->value);
}

std::string ReadLine(Machine& pc, int16_t handle, std::string& buffer) {
    DosLayerFrame frame(pc);
    const size_t n = std::min(buffer.size(), kLongestRead);
    if (n == 0) {
        MapDosError(pc, DosCondition::TooSmall);
        return {};
    }
    auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    const auto h = static_cast<uint16_t>(handle);
    DosFileSystem& files = pc.Files();

    // The bytes read are searched and taken from where they are: in the
    // handle's read buffer when it holds them all (the common case), so that
    // the search does not wait on the copy into the caller's buffer just
    // made; else the caller's buffer after a read through DOS.
    const uint8_t* source = bytes;
    size_t r = 0;
    const uint8_t* end = nullptr;
    int64_t back = 0;  // the pointer's move to the byte after the line end
    if (const auto ahead = files.BufferedBytes(h); ahead.size() >= n) [[likely]] {
        source = ahead.data();
        r = n;
        const size_t at = CopyAndFindLineEnd(source, bytes, n);
        end = at < n ? source + at : nullptr;
        back = static_cast<int64_t>(n);
    } else {
        const auto read =
            DosCall(frame, [&] { return files.Read(h, std::span<uint8_t>(bytes, n)); });
        if (!read) return {};
        if (!read->Ok()) {
            MapDosError(pc, read->error);
            return {};
        }
        r = read->value;
        if (r == 0) {
            MapDosError(pc, DosCondition::EndOfFile);
            return {};
        }
        end = FirstLineEnd(bytes, r);
    }

    size_t length = r;
    // Whether an LF follows a CR that is the last byte read: only the next
    // byte tells, looked at once the pointer stands past the CR.
    bool lookForLineFeed = false;
    if (end != nullptr) {
        // A CR ends its line, and so does the LF after it; an LF ends one
        // alone. A CR followed by anything else leaves that byte to the next
        // line.
        length = static_cast<size_t>(end - source);
        size_t used = length + 1;
        if (*end == kCarriageReturn) {
            if (used < r) {
                used += source[used] == kLineFeed ? 1 : 0;
            } else {
                lookForLineFeed = r == n;  // a short read ended at the end of the file
            }
        }
        back -= static_cast<int64_t>(r - used);
    }
    if (back != 0 || end != nullptr) {
        const auto moved =
            DosCall(frame, [&] { return files.MoveFilePointer(h, kFromPosition, back); });
        if (!moved || !moved->Ok()) {
            if (moved) MapDosError(pc, moved->error);
            return std::string(reinterpret_cast<const char*>(source), length);
        }
    }
    if (lookForLineFeed && !SkipLineFeed(frame, h)) {
        return std::string(reinterpret_cast<const char*>(source), length);
    }
    if (length > 0 && source[length - 1] == kCtrlZ) --length;
    if (length == 0) return {};
    if (end == nullptr && r == n) MapDosError(pc, DosCondition::TooSmall);
    // Built in place rather than assigned: the same bytes, one step less.
    return std::string(reinterpret_cast<const char*>(source), length);
}

void SeekFile(Machine& pc, int16_t handle, int64_t offset) {
    DosLayerFrame frame(pc);
    if (handle == 0) {
        MapDosError(pc, DosCondition::StandardHandle);
        return;
    }
    const auto moved = DosCall(frame, [&] {
        return pc.Files().MoveFilePointer(static_cast<uint16_t>(handle), kFromStart, offset);
    });
    if (moved && !moved->Ok()) MapDosError(pc, moved->error);
}

std::span<const uint8_t> BytesAhead(Machine& pc, int16_t handle, size_t most) {
    DosLayerFrame frame(pc);
    const auto h = static_cast<uint16_t>(handle);
    DosFileSystem& files = pc.Files();
    auto ahead = files.BufferedBytes(h);
    if (ahead.empty()) {
        // A one-byte read fills the handle's buffer from the position on.
        auto& target = frame.state.findBuffer;
        const auto read =
            DosCall(frame, [&] { return files.Read(h, std::span<uint8_t>(target.data(), 1)); });
        if (!read) return {};
        if (!read->Ok()) {
            MapDosError(pc, read->error);
            return {};
        }
        if (read->value == 0) return {};
        const auto back =
            DosCall(frame, [&] { return files.MoveFilePointer(h, kFromPosition, -1); });
        if (!back) return {};
        if (!back->Ok()) {
            MapDosError(pc, back->error);
            return {};
        }
        ahead = files.BufferedBytes(h);
    }
    return ahead.first(std::min(most, ahead.size()));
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
    // The byte looked at stays for the next read; a step back that fails
    // leaves the position past it, which is a failure like the read's.
    const auto back =
        DosCall(frame, [&] { return pc.Files().MoveFilePointer(h, kFromPosition, -1); });
    if (!back) return -1;
    if (!back->Ok()) {
        MapDosError(pc, back->error);
        return -1;
    }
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

int64_t KnownFileSize(Machine& pc, int16_t handle) {
    DosLayerFrame frame(pc);
    const auto size =
        DosCall(frame, [&] { return pc.Files().KnownFileSize(static_cast<uint16_t>(handle)); });
    if (!size) return -1;
    if (!size->Ok()) {
        MapDosError(pc, size->error);
        return -1;
    }
    return size->value;
}

int64_t KnownFileWrites(Machine& pc, int16_t handle) {
    DosLayerFrame frame(pc);
    const auto writes =
        DosCall(frame, [&] { return pc.Files().KnownFileWrites(static_cast<uint16_t>(handle)); });
    if (!writes) return -1;
    if (!writes->Ok()) {
        MapDosError(pc, writes->error);
        return -1;
    }
    return static_cast<int64_t>(writes->value);
}

int16_t FileReplacedUnderName(Machine& pc, int16_t handle, const std::string& name) {
    DosLayerFrame frame(pc);
    const auto same = DosCall(
        frame, [&] { return pc.Files().NamesOpenFile(name, static_cast<uint16_t>(handle)); });
    if (!same) return 0;
    if (!same->Ok()) {
        MapDosError(pc, same->error);
        return 0;
    }
    return same->value ? 0 : -1;
}

void CloseFile(Machine& pc, int16_t handle) {
    DosLayerFrame frame(pc);
    // The five standard handles of DOS are never closed.
    if (static_cast<uint16_t>(handle) <= 4) {
        MapDosError(pc, DosCondition::StandardHandle);
        return;
    }
    const auto closed =
        DosCall(frame, [&] { return pc.Files().Close(static_cast<uint16_t>(handle)); });
    if (closed && *closed != DosError::None) MapDosError(pc, *closed);
}

}  // namespace orvante
