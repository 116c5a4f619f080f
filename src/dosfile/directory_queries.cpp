#include "dosfile/directory_queries.h"

#include <algorithm>

#include "dosfile/dos_call_layer.h"
#include "dosfile/error_mapping.h"
#include "platform/dos_file_system.h"

namespace orvante {

namespace {

// Read-only, hidden, system and archive: every file, no directory or label.
constexpr uint8_t kSearchAttributes = 0x27;
constexpr size_t kNameElementLength = 12;

bool UseFindBuffer(DosLayerFrame& frame) {
    return DosCall(frame, [&] { frame.pc.Files().SetDiskTransferArea(frame.state.findBuffer); });
}

std::optional<DosError> FindFirst(DosLayerFrame& frame) {
    return DosCall(frame, [&] {
        return frame.pc.Files().FindFirst(NameBufferText(frame.pc), kSearchAttributes);
    });
}

// The opening of every search: the find buffer as the transfer area, the
// specification into the name buffer, find first. Nothing when the routine
// is to return its failure result at once (a bad name, mapped here, or a
// critical error); else find first's answer.
std::optional<DosError> BeginSearch(DosLayerFrame& frame, const std::string& specification) {
    if (!UseFindBuffer(frame)) return std::nullopt;
    if (!MakeDosName(frame.pc, specification)) {
        MapDosError(frame.pc, DosCondition::BadName);
        return std::nullopt;
    }
    return FindFirst(frame);
}

std::optional<DosError> FindNext(DosLayerFrame& frame) {
    return DosCall(frame, [&] { return frame.pc.Files().FindNext(); });
}

}  // namespace

int16_t FileExists(Machine& pc, const std::string& specification) {
    DosLayerFrame frame(pc);
    const auto found = BeginSearch(frame, specification);
    if (!found) return 0;
    if (*found == DosError::None) return -1;
    if (*found != DosError::FileNotFound) MapDosError(pc, *found);
    return 0;
}

int32_t CountFiles(Machine& pc, const std::string& specification) {
    DosLayerFrame frame(pc);
    const auto found = BeginSearch(frame, specification);
    if (!found) return 0;
    if (*found != DosError::None) {
        if (*found != DosError::FileNotFound && *found != DosError::NoMoreFiles)
            MapDosError(pc, *found);
        return 0;
    }
    int32_t count = 1;
    for (;;) {
        const auto next = FindNext(frame);
        if (!next) return 0;
        if (*next != DosError::None) break;
        ++count;
    }
    return count;
}

void ReadFileNames(Machine& pc, std::span<std::string> names) {
    DosLayerFrame frame(pc);
    if (names.empty()) return;
    const auto found = BeginSearch(frame, names[0]);
    if (!found) return;
    if (*found != DosError::None) {
        MapDosError(pc, *found);
        return;
    }
    const auto& result = frame.state.findBuffer;
    // Never beyond the array: names that find no element are left out.
    for (size_t i = 1; i < names.size(); ++i) {
        std::string& element = names[i];
        if (element.size() < kNameElementLength) {
            MapDosError(pc, DosCondition::TooSmall);
            return;
        }
        const auto* name = result.data() + find_result::kName;
        const auto* nameEnd = std::find(name, result.data() + result.size(), uint8_t{0});
        const size_t length = std::min(static_cast<size_t>(nameEnd - name), element.size());
        std::copy(name, name + length, element.begin());
        std::fill(element.begin() + static_cast<std::ptrdiff_t>(length), element.end(), ' ');
        const auto next = FindNext(frame);
        if (!next || *next != DosError::None) return;
    }
}

int16_t CurrentDrive(Machine& pc) {
    MapDosError(pc, DosError::None);
    return static_cast<int16_t>(pc.Files().GetCurrentDrive() + 65);
}

std::string CurrentDirectory(Machine& pc, const std::string& drive) {
    DosLayerFrame frame(pc);
    uint8_t number = 0;
    if (!drive.empty()) {
        auto letter = static_cast<uint8_t>(drive[0]);
        if (letter >= 97) letter = static_cast<uint8_t>(letter - 32);
        number = static_cast<uint8_t>(letter - 64);
    }
    auto& buffer = frame.state.nameBuffer;
    buffer[0] = '\\';
    const auto answer = DosCall(frame, [&] { return pc.Files().GetCurrentDirectory(number); });
    if (!answer) return {};
    if (!answer->Ok()) {
        MapDosError(pc, answer->error);
        return {};
    }
    // The whole path, even where it is longer than the name buffer holds.
    return "\\" + answer->value;
}

}  // namespace orvante
