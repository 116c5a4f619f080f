#include "screen/direct_video.h"

#include <type_traits>

#include "platform/machine.h"

namespace orvante {

namespace {

constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColorSegment = 0xB800;
constexpr uint8_t kMonoCrtByte = 0xB4;
constexpr uint8_t kCombinationSupported = 0x1A;
constexpr uint8_t kNoEgaBios = 0x10;
// How often the Hercules test reads 3BAh after its first read.
constexpr unsigned kHerculesReads = 32768;

// The order matters: ComputeMouseCellSize takes codes from kEgaMono up as adapters that may show
// more rows. 0 must stay unused, as it means not yet detected.
enum AdapterCode : int16_t {
    kMda = 1,
    kHercules = 2,
    kCga = 3,
    kEgaMono = 4,
    kEgaColor = 5,
    kVgaMono = 6,
    kVgaColor = 7,
    kMcgaMono = 8,
    kMcgaColor = 9,
    kEga200Line = 10,
    kVgaMonoOnColorPort = 11,
};

// Asks in turn for Hercules, VGA, EGA, MDA, and last CGA or MCGA; the first match wins, so each
// later test relies on the earlier ones having failed. It also corrects VideoSegment on a
// monochrome port and sets RetracePort for a CGA.
int16_t ClassifyAdapter(Machine& pc, ToolkitVideoState& state) {
    const uint8_t crt = static_cast<uint8_t>(pc.Bda().Read16(BiosDataArea::kCrtPort));
    const bool mono = crt == kMonoCrtByte;

    if (mono) {
        state.VideoSegment = kMonoSegment;
        // A Hercules card's vertical sync shows in bit 7 of the status port.
        const uint8_t first = pc.Ports().In(IoPorts::kMonoStatus) & 0x80;
        // One change of the bit is enough. If it holds still through all the reads, the card may
        // yet be an MDA, EGA or VGA, and the tests go on.
        for (unsigned i = 0; i < kHerculesReads; ++i)
            if ((pc.Ports().In(IoPorts::kMonoStatus) & 0x80) != first) return kHercules;
    }

    const DisplayCombination combination = pc.Video().ReadDisplayCombination();
    if (combination.al == kCombinationSupported) {
        if (combination.active == 7) return mono ? kVgaMono : kVgaMonoOnColorPort;
        if (combination.active == 8) return mono ? kVgaMono : kVgaColor;
    }

    const EgaInformation ega = pc.Video().GetEgaInformation();
    if (ega.bl != kNoEgaBios) {
        // Both bits must be set: 6 and 7 pass, while 2, 4 and 9 do not.
        const bool switches6 = (ega.cl & 6) == 6;
        if (!switches6) return ega.bh == 0 ? kEgaColor : kEgaMono;
        if (ega.bh == 0) return kEga200Line;
        // A monochrome EGA with switches 6 falls through to the later tests.
    }

    if (mono) return kMda;

    // Only colour ports get this far. A zero AL means the call is not known, which is taken as a
    // CGA, the one adapter whose accesses wait for retrace.
    const DisplayCombination again = pc.Video().ReadDisplayCombination();
    if (again.al == 0) {
        state.RetracePort = IoPorts::kColorStatus;
        return kCga;
    }
    state.RetracePort = 0;
    return again.active == 0x0B ? kMcgaMono : kMcgaColor;
}

inline bool Synchronised(const ToolkitVideoState& state) {
    // Only the low byte of the port says whether to wait.
    return static_cast<uint8_t>(state.RetracePort) != 0;
}

inline FarPointer Advanced(FarPointer at, int delta) {
    // The offset wraps at 64K and the segment stays: one byte past FFFFh is offset 0.
    return {at.segment, static_cast<uint16_t>(at.offset + delta)};
}

inline int Step(Direction direction, int size) {
    return direction == Direction::Ascending ? size : -size;
}

}  // namespace

ToolkitVideoState& VideoState(Machine& pc) {
    return pc.State<ToolkitVideoState>();
}

void DetectAdapter(Machine& pc) {
    auto& state = VideoState(pc);
    if (state.AdapterType != 0) return;
    // Set before classifying, because ClassifyAdapter replaces it with the monochrome segment when
    // needed.
    state.VideoSegment = kColorSegment;
    state.AdapterType = ClassifyAdapter(pc, state);
}

void ComputeMouseCellSize(Machine& pc) {
    auto& state = VideoState(pc);
    if (state.AdapterType == 0) DetectAdapter(pc);
    const VideoModeInfo mode = pc.Video().GetVideoMode();
    // The mouse counts 640 units across, so 40 columns get 16 each.
    state.MouseCellWidth = mode.columns == 80 ? 8 : 16;
    // Drivers of DOS 10 and later (OS/2's boxes) scale 44 rows and more to 7
    // units a row; the version is asked only when the rest holds.
    state.MouseCellHeight = 8;
    // The BIOS byte is one less than the row count, so a 43-row screen, with 42 there, keeps 8
    // units.
    if (state.VideoSegment != kMonoSegment && state.AdapterType >= kEgaMono &&
        pc.Bda().Read8(BiosDataArea::kRowsMinusOne) > 42 && pc.Dos().GetVersion().major >= 10)
        state.MouseCellHeight = 7;
}

uint16_t BytesPerRow(Machine& pc) {
    return static_cast<uint16_t>(pc.Video().GetVideoMode().columns * 2);
}

FarPointer CellAddress(Machine& pc, int16_t row, int16_t column, VideoPage page) {
    if (VideoState(pc).VideoSegment == 0) DetectAdapter(pc);
    const VideoModeInfo mode = pc.Video().GetVideoMode();
    const auto bytesPerRow = static_cast<uint16_t>(mode.columns * 2);
    uint16_t segment = VideoState(pc).VideoSegment;
    if (page == VideoPage::Active)
        segment = static_cast<uint16_t>(
            segment + mode.activePage * (pc.Bda().Read16(BiosDataArea::kPageSize) / 16));
    // The row is taken by its low byte, as the processor's byte multiply
    // takes it; a row of 255 columns (510 bytes) needs the word multiply.
    const auto rowOffset = static_cast<uint16_t>(static_cast<uint8_t>(row - 1) * bytesPerRow);
    return {segment, static_cast<uint16_t>(rowOffset + 2 * (column - 1))};
}

namespace {

template <class Access>
auto SynchronisedAccess(Machine& pc, Access access) {
    const auto& state = VideoState(pc);
    if (!Synchronised(state)) return access();
    auto& ports = pc.Ports();
    // Wait for the display to show a line, then for the next horizontal
    // retrace, and touch memory only inside it, so the CGA shows no snow.
    while (ports.In(state.RetracePort) & 1) {
    }
    // Interrupts go off before the second wait, so that none can use up the short retrace between
    // seeing it begin and touching memory.
    ports.DisableInterrupts();
    while (!(ports.In(state.RetracePort) & 1)) {
    }
    if constexpr (std::is_void_v<decltype(access())>) {
        access();
        ports.EnableInterrupts();
    } else {
        // The value is held so that interrupts come back on before it is returned.
        auto result = access();
        ports.EnableInterrupts();
        return result;
    }
}

void WriteCellAt(Machine& pc, FarPointer at, uint16_t cell) {
    SynchronisedAccess(pc, [&] { pc.Memory().WriteCell(at, cell); });
}

uint16_t ReadCellAt(Machine& pc, FarPointer at) {
    return SynchronisedAccess(pc, [&] { return pc.Memory().ReadCell(at); });
}

}  // namespace

uint8_t VideoReadByte(Machine& pc, FarPointer& at) {
    // The access uses this copy, since the caller's pointer has already moved on.
    const FarPointer here = at;
    at = Advanced(at, 1);
    return SynchronisedAccess(pc, [&] { return pc.Memory().Read(here); });
}

uint16_t VideoReadCell(Machine& pc, FarPointer& at) {
    const FarPointer here = at;
    at = Advanced(at, 2);
    return SynchronisedAccess(pc, [&] { return pc.Memory().ReadCell(here); });
}

void VideoWriteByte(Machine& pc, FarPointer& at, uint8_t value) {
    const FarPointer here = at;
    at = Advanced(at, 1);
    SynchronisedAccess(pc, [&] { pc.Memory().Write(here, value); });
}

void VideoWriteCell(Machine& pc, FarPointer& at, uint16_t cell) {
    const FarPointer here = at;
    at = Advanced(at, 2);
    SynchronisedAccess(pc, [&] { pc.Memory().WriteCell(here, cell); });
}

// To go down, start with both pointers on the last character and its cell; the text still reads
// the right way round. Both end one step past the last item, and a count of 0 moves neither.
void VideoWriteText(Machine& pc, FarPointer& at, const uint8_t*& source, uint16_t n, uint8_t attr,
                    Direction direction) {
    // Descending, the source steps down with the cells, as a string move does.
    const int step = Step(direction, 1);
    for (uint16_t i = 0; i < n; ++i) {
        WriteCellAt(pc, at, static_cast<uint16_t>(attr << 8 | *source));
        at = Advanced(at, 2 * step);
        source += step;
    }
}

void VideoCopyCells(Machine& pc, FarPointer& from, FarPointer& to, uint16_t n,
                    Direction direction) {
    const int step = Step(direction, 2);
    for (uint16_t i = 0; i < n; ++i) {
        // The read finishes its own wait before the write begins another. Where the ranges
        // overlap, a copy to higher addresses must descend: moving A B C up one cell in ascending
        // order would leave A A A A.
        WriteCellAt(pc, to, ReadCellAt(pc, from));
        from = Advanced(from, step);
        to = Advanced(to, step);
    }
}

// The pointer is left beyond the run, so a further write can carry on from there.
void VideoFillCells(Machine& pc, FarPointer& at, uint16_t cell, uint16_t n, Direction direction) {
    const int step = Step(direction, 2);
    for (uint16_t i = 0; i < n; ++i) {
        WriteCellAt(pc, at, cell);
        at = Advanced(at, step);
    }
}

}  // namespace orvante
