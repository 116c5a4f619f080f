#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace orvante {

// DOS error numbers as the services give them (and 59h gives back as the
// extended error). A function that gives one must be looked at.
// (clang-format 14 takes "uint16_t {" after the attribute for a braced value.)
// clang-format off
enum class [[nodiscard]] DosError : uint16_t {
    // clang-format on
    None = 0,
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    InvalidAccessCode = 12,
    InvalidDrive = 15,
    NoMoreFiles = 18,
    SharingViolation = 0x20,
    LockViolation = 0x21,
    FailOnCriticalError = 83,  // the critical-error handler answered fail
    NegativeSeek = 131,
};

std::ostream& operator<<(std::ostream& out, DosError error);

// The answer of a DOS service: DOS's error (none when the request
// succeeded) and the value it gives back on success.
template <class T>
struct [[nodiscard]] DosResult {
    DosError error = DosError::None;
    T value{};
    bool Ok() const { return error == DosError::None; }
};

// Critical-error numbers a device failure raises through vector 24h.
enum class CriticalError : uint8_t {
    WriteProtect = 0,
    DriveNotReady = 2,
    WriteFault = 10,
    ReadFault = 11,
    GeneralFailure = 12,
};

// While the critical-error handler runs, the extended error tells the
// failure: 19 and the critical-error number.
constexpr DosError ExtendedErrorOf(CriticalError number) {
    return static_cast<DosError>(19 + static_cast<uint16_t>(number));
}

// File attributes, as DOS gives them in the find result and takes them as the
// search attributes of find first.
namespace file_attribute {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kVolumeLabel = 0x08;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
}  // namespace file_attribute

// The 43-byte find result in the disk transfer area, laid out as DOS lays it.
// Bytes 0 to 20 are the search's own state, which find next reads back.
namespace find_result {
constexpr size_t kSize = 43;
constexpr size_t kAttribute = 21;  // 1 byte
constexpr size_t kTime = 22;       // 16 bits: hours, minutes, seconds / 2
constexpr size_t kDate = 24;       // 16 bits: years since 1980, month, day
constexpr size_t kFileSize = 26;   // 32 bits; larger files read 0FFFFFFFFh
constexpr size_t kName = 30;       // up to 12 characters and a zero byte
}  // namespace find_result

}  // namespace orvante
