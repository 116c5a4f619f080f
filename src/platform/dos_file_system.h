#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_failures.h"
#include "platform/dos_handles.h"
#include "platform/dos_paths.h"
#include "platform/dos_results.h"
#include "platform/dos_searches.h"
#include "platform/dos_spools.h"
#include "platform/machine.h"

namespace orvante {

// DOS's file services on the host file system, named after the INT 21h
// functions they stand for.
//
// Drive C: is the host's root, and the current drive; its DOS current
// directory starts as the process's working directory and is kept here (the
// process never changes directory). A: and B: are removable drives with no
// disk: any access raises critical error 2 through vector 24h. Other letters
// are invalid drives. Paths are DOS paths (backslash or slash, "." and "..",
// names matched without regard to case, an exact host name first). Host names
// are UTF-8 and the PC's are code page 437: a host name the code page can show
// is seen in it, and one that is not a valid 8.3 name then (or that the code
// page cannot show) is reached through a BASE~N.EXT alias, which find first and
// next deliver and every lookup accepts, and which names the same host file
// until the program ends. Every service takes a name by the same rule. A
// file whose first bytes are those of gzip, bzip2, xz or zstd opens as its
// decoded text, which grows as a side thread decodes it. Only
// regular files and links to them are files: they are all that is found and
// all that opens.
//
// When a device fails during a request the service raises the critical error
// and follows the handler's answer: ignore completes the request as if it had
// succeeded (a read then gives no bytes and leaves the position), retry tries
// again, fail gives error 83, abort ends the program.
//
// The services take the path apart and hand the request to the part that
// keeps what it concerns: DosPaths (the current directory, and the host file
// or folder a path names), DosHandles (open files and their read buffers),
// DosSearches (find first and next); DosFailures reports their failures.
class DosFileSystem {
public:
    explicit DosFileSystem(Machine& machine);
    DosFileSystem(const DosFileSystem&) = delete;
    DosFileSystem& operator=(const DosFileSystem&) = delete;

    // 3Dh: opens a file; access code 0 reads. The program never writes, so
    // codes 1 and 2 are refused with access denied, others as invalid.
    DosResult<uint16_t> Open(std::string_view path, uint8_t accessCode);
    // 3Eh.
    DosError Close(uint16_t handle);
    // 3Fh: reads up to into.size() bytes (at most 65,535) at the position;
    // the count read, 0 at the end of the file.
    DosResult<uint16_t> Read(uint16_t handle, std::span<uint8_t> into) {
        pc_.NoteWork();
        return handles_.Read(handle, into);
    }
    // Not a DOS function: the bytes from the position on that the handle's
    // read buffer holds and that a read would now take without asking the
    // host; empty when a read needs the host (or will fail). The position
    // stays. The line reader looks for a line's end in place, then moves on.
    std::span<const uint8_t> BufferedBytes(uint16_t handle) {
        pc_.NoteWork();
        return handles_.BufferedBytes(handle);
    }
    // Not a DOS function: reads a handle's file for a side processor. It
    // reads at the offsets asked, without the handle's position or read
    // buffer, so it may run beside the PC's own reads of the file; the PC
    // keeps the handle open while it is used.
    using SideReader = DosSideReader;
    // The reader for an open file's handle; none for another handle.
    std::optional<SideReader> SideReaderFor(uint16_t handle);
    // Not a DOS function: the file's size as the handle last saw it on the
    // host. It is looked at again once after each poll, with the check the
    // read buffer needs then anyway, so asking between polls costs no call
    // to the host. Reads that find more bytes, or the end sooner, correct it.
    DosResult<int64_t> KnownFileSize(uint16_t handle);
    // Not a DOS function: how many times the file's modification time has
    // been seen to move since it was opened, looked at as the size is. A
    // file written anew in place (its size maybe the same) shows here.
    DosResult<uint64_t> KnownFileWrites(uint16_t handle) {
        pc_.NoteWork();
        return handles_.KnownWrites(handle);
    }
    // Not a DOS function: whether path still names the file the handle was
    // opened on, or another file now (a log rotated: renamed away and a new
    // file made under its name). Error 2 when nothing has the name. A file
    // known by a name no host file can have (standard input) keeps it.
    DosResult<bool> NamesOpenFile(std::string_view path, uint16_t handle);
    // 42h: method 0 from the start, 1 from the position, 2 from the end; the
    // new position. Positions are 64-bit; past the end is allowed, before the
    // start is not.
    DosResult<int64_t> MoveFilePointer(uint16_t handle, uint8_t method, int64_t offset) {
        pc_.NoteWork();
        return handles_.Move(handle, method, offset);
    }

    // 19h: 0 for A.
    uint8_t GetCurrentDrive();
    // 1Ah: where find first and next put their result (at least 43 bytes; the
    // area must outlive the searches made with it).
    void SetDiskTransferArea(std::span<uint8_t> area);
    // 47h: drive 0 is the current drive, 1 is A. The path of the drive's
    // current directory without drive and leading backslash, with 8.3 names
    // (aliases where the host name needs one); "" for the root.
    DosResult<std::string> GetCurrentDirectory(uint8_t drive);
    // 3Bh: changes the current directory of the path's drive.
    DosError ChangeDirectory(std::string_view path);
    // 4Eh and 4Fh: the files that match the file specification's last component
    // with DOS's wildcard rule, in the byte order of their 8.3 names. Hidden
    // and system files only when the attributes ask for them; directories and
    // volume labels never. Error 2 when nothing matches, 3 for a path that is
    // not there, 18 when find next has no more.
    DosError FindFirst(std::string_view specification, uint8_t attributes);
    DosError FindNext();
    // 59h: the extended error number of the last request that failed.
    DosError GetExtendedError();

    // For the host and the tests: make a host directory (absolute) the DOS
    // current directory of C:. False, and nothing changed, when it is not a
    // directory.
    bool SetCurrentHostDirectory(const std::string& hostPath);
    // The host directory that is the current directory of C:.
    std::string CurrentHostDirectory() const;
    // The host path a DOS path names, when it names a file that exists.
    DosResult<std::string> HostPathOf(std::string_view path);
    // The C: path of an absolute host path, as every service takes it back:
    // its components in code page 437, or by their aliases; "" for a path
    // that is not absolute. The way to hand the PC a host file by name.
    std::string DosPathOf(const std::string& hostPath);

    // Not a DOS function: where the file holds data from offset on. Its
    // bytes from offset to from are a hole, zeros the host keeps no blocks
    // for, which need not be read; the data goes on from from to to. A file
    // without holes is all data.
    DosResult<FileData> DataFrom(uint16_t handle, int64_t offset) {
        pc_.NoteWork();
        return handles_.DataFrom(handle, offset);
    }

    // Not DOS functions: files that are no host file by name.
    // Standard input (or any stream) as a read-only file of drive C:, known
    // by a name no host file can have, in every folder: the descriptor is a
    // regular file, a spool's temporary file or standard input itself.
    void AttachFile(std::string name, OwnedFd file, std::shared_ptr<Spool> spool);
    // The spool a handle reads, for a stream or a compressed file's decoded
    // text: how far its bytes have come and how they ended. nullptr for a
    // plain host file.
    const Spool* SpoolOf(uint16_t handle) { return handles_.SpoolOf(handle); }
    // A copy that must have the whole file: a compressed file's decoding is
    // waited for, the host served meanwhile. A stream is not waited for (it
    // may never end): what has arrived is what there is.
    void AwaitWholeText(uint16_t handle);

    // For the tests: the next read raises the device's read fault (critical
    // error 11) at once, whatever the read buffer holds.
    void InjectReadFault() { handles_.InjectReadFault(); }
    // For the tests: the next count reads from the host fail, with an error
    // or by giving no bytes where the file has some. Each read is tried
    // three times more before its failure counts, so four fail a read.
    void FailHostReads(int count, HostReadSeam::Failure how = HostReadSeam::Failure::Error) {
        handles_.ReadSeam().failure = how;
        handles_.ReadSeam().failuresLeft = count;
    }
    // For the tests: runs before every read from the host (each attempt),
    // with the offset it reads at, on whichever processor reads (the side
    // processors' too): to slow the reads, to fail those of a part of the
    // file, or to change the file between them. Set it while no side job
    // runs.
    void SetHostReadHook(std::function<void(int64_t offset)> hook) {
        handles_.ReadSeam().beforeRead = std::move(hook);
    }
    // For the tests and benchmarks: how many calls went to the host.
    uint64_t HostCalls() const { return hostCalls_ + handles_.SideCalls(); }

private:
    // A request on A: or B:, drives with no disk, goes no further: the
    // critical error's handler decides, and ignore gives the request's
    // error `ignored` (none: success). Nothing for another drive.
    std::optional<DosError> OnDriveWithoutDisk(int drive, DosError ignored);
    // A handle just opened on a compressed file reads its decoded text.
    void ServeDecodedText(uint16_t handle);

    Machine& pc_;
    uint64_t hostCalls_ = 0;
    DosFailures failures_;
    DosPaths paths_;
    DosHandles handles_;
    DosSearches searches_;
    DosSpools spools_;
};

}  // namespace orvante
