/*
 * Takes DOS requests apart and passes them to the parts that hold the state. A path is parsed
 * first, then a drive without a disk is dealt with, then, where the service knows them, the names
 * of attached files are tried before the path is resolved on the host. The parts are given the
 * same failures_, so 59h reports the latest failure whichever of them noted it.
 */
#include "platform/dos_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/spool.h"

namespace orvante {

// Members are built in the order the class declares them, not the order written here. hostCalls_
// and failures_ must stay declared before the parts that are given them, and paths_ before
// searches_.
DosFileSystem::DosFileSystem(Machine& machine)
    : pc_(machine),
      failures_(machine),
      paths_(machine, failures_, hostCalls_),
      handles_(machine, failures_, hostCalls_),
      searches_(paths_, failures_) {}

// Three outcomes: nothing means the caller goes on, None means the handler ignored the failure and
// the request ends as a success, and an error ends it as failed. Callers return whatever value
// they get, so None must not be taken for leave to continue.
std::optional<DosError> DosFileSystem::OnDriveWithoutDisk(int drive, DosError ignored) {
    if (drive != kDriveA && drive != kDriveB) return std::nullopt;
    const DosError e = failures_.NoDisk();
    // An ignored failure still has to leave the request with a result. For Open that is
    // FileNotFound, which Fail also notes in place of the critical error's number.
    if (e != DosError::None || ignored == DosError::None) return e;
    return failures_.Fail(ignored);
}

DosResult<uint16_t> DosFileSystem::Open(std::string_view path, uint8_t accessCode) {
    pc_.NoteWork();
    // Only the low three bits choose the access: 40h reads, while 42h gives 2 and is refused. This
    // comes before the path is parsed, so a refused code on drive A: raises no critical error.
    switch (accessCode & 0x07) {
        case 0:
            break;
        case 1:
        case 2:
            return {failures_.Fail(DosError::AccessDenied), 0};
        default:
            return {failures_.Fail(DosError::InvalidAccessCode), 0};
    }
    const DosPath parsed = ParseDosPath(path);
    if (const auto e = OnDriveWithoutDisk(parsed.drive, DosError::FileNotFound)) return {*e, 0};
    if (const DosSpools::Attached* a = parsed.drive == kDriveC ? spools_.Named(parsed) : nullptr) {
        ++hostCalls_;
        // The handle gets a duplicate descriptor, so the attached file keeps its own and the name
        // can be opened again.
        const auto opened =
            handles_.OpenDescriptor(OwnedFd(::fcntl(a->file.Get(), F_DUPFD_CLOEXEC, 0)), a->spool);
        // A compressed file given as standard input is decoded too.
        if (opened.Ok() && a->spool == nullptr) ServeDecodedText(opened.value);
        return opened;
    }
    const auto host = paths_.ResolveFile(parsed);
    if (!host.Ok()) return {host.error, 0};
    const auto opened = handles_.Open(host.value);
    if (!opened.Ok()) return opened;
    ServeDecodedText(opened.value);
    return opened;
}

// The handle must be open already, as both callers check. When no decoded text comes back, the
// handle goes on reading the host file itself.
void DosFileSystem::ServeDecodedText(uint16_t handle) {
    ++hostCalls_;
    if (auto spool = spools_.DecodedTextOf(handles_.HostDescriptorOf(handle)))
        handles_.ServeFromSpool(handle, std::move(spool));
}

// Returns at once for a plain file or a stream. Otherwise it looks every 5 milliseconds and calls
// Busy each time round; the spool is held by a bare pointer, so it must live until the loop ends.
void DosFileSystem::AwaitWholeText(uint16_t handle) {
    const Spool* spool = handles_.SpoolOf(handle);
    if (spool == nullptr || spools_.IsStream(spool)) return;
    while (spool->End() == Spool::Ending::Arriving) {
        pc_.GetHost().Busy(pc_);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The descriptor and the spool pass to spools_. A null spool marks a file whose bytes are read
// directly, and Open then checks it for compressed text.
void DosFileSystem::AttachFile(std::string name, OwnedFd file, std::shared_ptr<Spool> spool) {
    spools_.Attach(std::move(name), std::move(file), std::move(spool));
}

DosError DosFileSystem::Close(uint16_t handle) {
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

DosResult<bool> DosFileSystem::NamesOpenFile(std::string_view path, uint16_t handle) {
    pc_.NoteWork();
    const DosPath parsed = ParseDosPath(path);
    if (const auto e = OnDriveWithoutDisk(parsed.drive, DosError::FileNotFound)) return {*e, false};
    // An attached name counts as still naming its file without a look at the handle.
    if (parsed.drive == kDriveC && spools_.Named(parsed) != nullptr) return {DosError::None, true};
    const auto host = paths_.ResolveFile(parsed);
    if (!host.Ok()) return {host.error, false};
    struct stat st {};
    if (!paths_.HostStat(host.value, st)) return {failures_.Fail(DosError::FileNotFound), false};
    // The comparison is between the handle's file and what the path leads to now, which is why the
    // path is resolved and looked up anew on each call.
    return handles_.Opened(handle, st);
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
    // The numbers here start one higher than a drive index: 1 becomes 0 for A:, 3 becomes 2 for
    // C:, and 0 stands for the current drive.
    const int index = drive == 0 ? kDriveC : drive - 1;
    // Ignored, the drive's directory is its root, as DOS keeps it.
    if (const auto e = OnDriveWithoutDisk(index, DosError::None)) return {*e, {}};
    if (index != kDriveC) return {failures_.Fail(DosError::InvalidDrive), {}};
    // A directory that has gone, or lies past the host's path limit, has no
    // path to give; the root is not given in its place.
    if (!paths_.CurrentReachable()) return {failures_.Fail(DosError::PathNotFound), {}};
    return {DosError::None, paths_.DosPathOfComponents(paths_.Current())};
}

DosError DosFileSystem::ChangeDirectory(std::string_view path) {
    pc_.NoteWork();
    const DosPath parsed = ParseDosPath(path);
    if (const auto e = OnDriveWithoutDisk(parsed.drive, DosError::PathNotFound)) return *e;
    if (parsed.drive != kDriveC) return failures_.Fail(DosError::PathNotFound);
    // A relative path whose one part is empty names no directory, so it is refused before anything
    // is resolved.
    if (!parsed.absolute && parsed.parts.size() == 1 && parsed.parts[0].empty()) {
        return failures_.Fail(DosError::PathNotFound);
    }
    // Every part must be a directory here, so the full count is passed. The current directory is
    // set only after this succeeds, and a failed request leaves it as it was.
    auto dir = paths_.ResolveDirectory(parsed, parsed.parts.size());
    if (!dir.Ok()) return dir.error;
    paths_.SetCurrent(std::move(dir.value));
    return DosError::None;
}

DosError DosFileSystem::FindFirst(std::string_view specification, uint8_t attributes) {
    pc_.NoteWork();
    const DosPath parsed = ParseDosPath(specification);
    if (const auto e = OnDriveWithoutDisk(parsed.drive, DosError::NoMoreFiles)) return *e;
    if (parsed.drive != kDriveC) return failures_.Fail(DosError::PathNotFound);
    // An attached file has no entry in a host folder, so its details come from its descriptor. The
    // drive is known to be C: by now, so the name needs no drive test as it does in Open.
    if (const DosSpools::Attached* a = spools_.Named(parsed)) {
        struct stat st {};
        ++hostCalls_;
        if (::fstat(a->file.Get(), &st) != 0) return failures_.Fail(DosError::FileNotFound);
        return searches_.FindAttached(a->name, attributes, st);
    }
    return searches_.FindFirst(parsed, attributes);
}

DosError DosFileSystem::FindNext() {
    pc_.NoteWork();
    return searches_.FindNext();
}

DosError DosFileSystem::GetExtendedError() {
    pc_.NoteWork();
    // Asking does not clear the number, so a second request gives the same one if nothing failed
    // between.
    return failures_.ExtendedError();
}

// This is not a DOS request, so a refusal is told by the result alone and no error is noted
// through Fail here.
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
    if (const auto e = OnDriveWithoutDisk(parsed.drive, DosError::FileNotFound)) return {*e, {}};
    auto host = paths_.ResolveFile(parsed);
    if (!host.Ok()) return host;
    struct stat st {};
    if (!paths_.HostStat(host.value, st)) return {failures_.Fail(DosError::FileNotFound), {}};
    // A directory or a device exists but is no file, so it gives access denied rather than not
    // found.
    if (!S_ISREG(st.st_mode)) return {failures_.Fail(DosError::AccessDenied), {}};
    return host;
}

std::string DosFileSystem::DosPathOf(const std::string& hostPath) {
    if (hostPath.empty() || hostPath.front() != '/') return {};
    // The components come without a leading backslash, so the host's root "/" gives just the drive
    // and its backslash.
    return "C:\\" + paths_.DosPathOfComponents(SplitHost(hostPath));
}

}  // namespace orvante
