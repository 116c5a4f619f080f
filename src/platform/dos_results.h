#pragma once
#include <cstddef>
#include <cstdint>

namespace orvante {

// The answer of a DOS service: DOS's error number (0 when the request
// succeeded) and the value it gives back on success.
template <class T>
struct DosResult {
    uint16_t error = 0;
    T value{};
    bool Ok() const { return error == 0; }
};

// DOS error numbers as the services give them.
namespace dos_error {
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kInvalidAccessCode = 12;
constexpr uint16_t kInvalidDrive = 15;
constexpr uint16_t kNoMoreFiles = 18;
constexpr uint16_t kFailOnCriticalError = 83;  // the critical-error handler answered fail
constexpr uint16_t kNegativeSeek = 131;
}  // namespace dos_error

// Critical-error numbers a device failure raises through vector 24h.
namespace critical_error {
constexpr uint8_t kDriveNotReady = 2;
constexpr uint8_t kReadFault = 11;
constexpr uint8_t kGeneralFailure = 12;
}  // namespace critical_error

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
