#include "platform/dos_file_system.h"

#include <sys/stat.h>

namespace orvante {

DosFileSystem::DosFileSystem(Machine& machine)
    : pc_(machine),
      failures_(machine),
      paths_(machine, failures_, hostCalls_),
      handles_(machine, failures_, hostCalls_),
      searches_(paths_, failures_) {}

std::optional<uint16_t> DosFileSystem::OnDriveWithoutDisk(int drive, uint16_t ignored) {
    if (drive != kDriveA && drive != kDriveB) return std::nullopt;
    const uint16_t e = failures_.NoDisk();
    if (e != 0 || ignored == 0) return e;
    return failures_.Fail(ignored);
}

DosResult<uint16_t> DosFileSystem::Open(std::string_view path, uint8_t accessCode) {
    pc_.NoteWork();
    switch (accessCode & 0x07) {
        case 0:
            break;
        case 1:
        case 2:
            return {failures_.Fail(dos_error::kAccessDenied), 0};
        default:
            return {failures_.Fail(dos_error::kInvalidAccessCode), 0};
    }
    const DosPath parsed = ParseDosPath(path);
    if (const auto e = OnDriveWithoutDisk(parsed.drive, dos_error::kFileNotFound)) return {*e, 0};
    const auto host = paths_.ResolveFile(parsed);
    if (!host.Ok()) return {host.error, 0};
    return handles_.Open(host.value);
}

uint16_t DosFileSystem::Close(uint16_t handle) {
    pc_.NoteWork();
    return handles_.Close(handle);
}

std::optional<DosFileSystem::SideReader> DosFileSystem::SideReaderFor(uint16_t handle) {
    return handles_.SideReaderFor(handle);
}

DosResult<int64_t> DosFileSystem::KnownFileSize(uint16_t handle) {
    pc_.NoteWork();
    return handles_.KnownSize(handle);
}

uint8_t DosFileSystem::GetCurrentDrive() {
    pc_.NoteWork();
    return kDriveC;
}

void DosFileSystem::SetDiskTransferArea(std::span<uint8_t> area) {
    pc_.NoteWork();
    searches_.SetTransferArea(area);
}

DosResult<std::string> DosFileSystem::GetCurrentDirectory(uint8_t drive) {
    pc_.NoteWork();
    const int index = drive == 0 ? kDriveC : drive - 1;
    // Ignored, the drive's directory is its root, as DOS keeps it.
    if (const auto e = OnDriveWithoutDisk(index, 0)) return {*e, {}};
    if (index != kDriveC) return {failures_.Fail(dos_error::kInvalidDrive), {}};
    // A directory that has gone, or lies past the host's path limit, has no
    // path to give; the root is not given in its place.
    if (!paths_.CurrentReachable()) return {failures_.Fail(dos_error::kPathNotFound), {}};
    return {0, paths_.DosPathOfComponents(paths_.Current())};
}

uint16_t DosFileSystem::ChangeDirectory(std::string_view path) {
    pc_.NoteWork();
    const DosPath parsed = ParseDosPath(path);
    if (const auto e = OnDriveWithoutDisk(parsed.drive, dos_error::kPathNotFound)) return *e;
    if (parsed.drive != kDriveC) return failures_.Fail(dos_error::kPathNotFound);
    if (!parsed.absolute && parsed.parts.size() == 1 && parsed.parts[0].empty()) {
        return failures_.Fail(dos_error::kPathNotFound);
    }
    auto dir = paths_.ResolveDirectory(parsed, parsed.parts.size());
    if (!dir.Ok()) return dir.error;
    paths_.SetCurrent(std::move(dir.value));
    return 0;
}

uint16_t DosFileSystem::FindFirst(std::string_view specification, uint8_t attributes) {
    pc_.NoteWork();
    const DosPath parsed = ParseDosPath(specification);
    if (const auto e = OnDriveWithoutDisk(parsed.drive, dos_error::kNoMoreFiles)) return *e;
    if (parsed.drive != kDriveC) return failures_.Fail(dos_error::kPathNotFound);
    return searches_.FindFirst(parsed, attributes);
}

uint16_t DosFileSystem::FindNext() {
    pc_.NoteWork();
    return searches_.FindNext();
}

uint16_t DosFileSystem::GetExtendedError() {
    pc_.NoteWork();
    return failures_.ExtendedError();
}

bool DosFileSystem::SetCurrentHostDirectory(const std::string& hostPath) {
    if (hostPath.empty() || hostPath.front() != '/') return false;
    struct stat st {};
    if (!paths_.HostStat(hostPath, st) || !S_ISDIR(st.st_mode)) return false;
    paths_.SetCurrent(SplitHost(hostPath));
    return true;
}

std::string DosFileSystem::CurrentHostDirectory() const {
    return JoinHost(paths_.Current());
}

DosResult<std::string> DosFileSystem::HostPathOf(std::string_view path) {
    pc_.NoteWork();
    const DosPath parsed = ParseDosPath(path);
    if (const auto e = OnDriveWithoutDisk(parsed.drive, dos_error::kFileNotFound)) return {*e, {}};
    auto host = paths_.ResolveFile(parsed);
    if (!host.Ok()) return host;
    struct stat st {};
    if (!paths_.HostStat(host.value, st)) return {failures_.Fail(dos_error::kFileNotFound), {}};
    if (!S_ISREG(st.st_mode)) return {failures_.Fail(dos_error::kAccessDenied), {}};
    return host;
}

std::string DosFileSystem::DosPathOf(const std::string& hostPath) {
    if (hostPath.empty() || hostPath.front() != '/') return {};
    return "C:\\" + paths_.DosPathOfComponents(SplitHost(hostPath));
}

}  // namespace orvante
