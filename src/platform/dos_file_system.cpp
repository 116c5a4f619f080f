#include "platform/dos_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "platform/dos_directory_cache.h"
#include "platform/dos_names.h"
#include "platform/machine.h"
#include "platform/program_exit.h"

namespace orvante {

namespace {

constexpr int kDriveA = 0;
constexpr int kDriveB = 1;
constexpr int kDriveC = 2;
constexpr uint16_t kStandardHandles = 5;  // stdin, stdout, stderr, aux, prn
constexpr size_t kReadBufferSize = 64 * 1024;
// A read at least this large that the buffer does not serve goes past it.
constexpr size_t kDirectReadBytes = 32 * 1024;
constexpr int kRetryLimit = 100;  // a handler that always retries must not hang us
constexpr size_t kSearchesKept = 32;

// A DOS path taken apart: drive (0 for A; -1 for a letter that names no
// drive), whether it starts at the root, and its components. A path ending in
// a backslash has an empty last component.
struct DosPath {
    int drive = kDriveC;
    bool absolute = false;
    std::vector<std::string> parts;
};

DosPath ParseDosPath(std::string_view path) {
    // DOS reads a path up to its zero byte.
    if (const size_t zero = path.find('\0'); zero != std::string_view::npos)
        path = path.substr(0, zero);
    DosPath out;
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = DosUpper(path[0]);
        out.drive = (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
        path.remove_prefix(2);
    }
    std::string part;
    bool first = true;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (first) out.absolute = true;
            if (!part.empty()) out.parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
        first = false;
    }
    out.parts.push_back(std::move(part));
    return out;
}

std::string JoinHost(const std::vector<std::string>& components) {
    if (components.empty()) return "/";
    std::string out;
    for (const auto& c : components)
        out += "/" + c;
    return out;
}

std::vector<std::string> SplitHost(const std::string& hostPath) {
    std::vector<std::string> out;
    std::string part;
    for (char c : hostPath) {
        if (c == '/') {
            if (!part.empty() && part != ".") {
                if (part == "..") {
                    if (!out.empty()) out.pop_back();
                } else {
                    out.push_back(part);
                }
            }
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty() && part != ".") {
        if (part == "..") {
            if (!out.empty()) out.pop_back();
        } else {
            out.push_back(part);
        }
    }
    return out;
}

void Put16(std::span<uint8_t> area, size_t at, uint16_t v) {
    area[at] = static_cast<uint8_t>(v);
    area[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::span<uint8_t> area, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
        area[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(std::span<const uint8_t> area, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= uint32_t{area[at + i]} << (8 * i);
    return v;
}

uint16_t OpenErrorOf(int error) {
    switch (error) {
        case ENOENT:
            return dos_error::kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return dos_error::kPathNotFound;
        case EMFILE:
        case ENFILE:
            return dos_error::kTooManyOpenFiles;
        default:
            return dos_error::kAccessDenied;
    }
}

// What the critical-error handler told DOS to do.
enum class Answer { Ignore, Retry, Fail };

// A search works on the reading of the directory that find first saw.
struct Search {
    std::shared_ptr<const DosDirectoryListing> listing;
    std::string hostDirectory;
    ElevenCharacterName pattern{};
    uint8_t attributes = 0;
    size_t next = 0;
    size_t end = 0;
};

}  // namespace

struct DosFileSystem::Impl {
    DosFileSystem& self;
    Machine& pc;
    std::vector<std::string> currentDirectory;  // host components under the root
    // False when the process started in a directory that no longer had a
    // name: then no relative path leads anywhere, rather than to the root.
    bool currentKnown = true;
    DosDirectoryCache directories;
    std::array<std::optional<OpenHandle>, kHandleCount>& handles;
    std::array<bool, kStandardHandles> standardOpen{true, true, true, true, true};
    std::array<uint8_t, 128> defaultTransferArea{};
    std::span<uint8_t> transferArea{defaultTransferArea};
    std::map<uint32_t, Search> searches;
    uint32_t nextSearchId = 1;
    uint16_t extendedError = 0;

    Impl(DosFileSystem& s, Machine& machine)
        : self(s), pc(machine), directories(machine), handles(s.handles_) {
        // Any length: a directory deeper than the host's path limit is still
        // where the process is, not the root.
        ++self.hostCalls_;
        if (char* cwd = ::getcwd(nullptr, 0)) {
            currentDirectory = SplitHost(cwd);
            std::free(cwd);
        } else {
            currentKnown = false;
        }
    }

    uint16_t Fail(uint16_t error) {
        extendedError = error;
        return error;
    }

    // A device failed during the request: DOS asks the handler in vector 24h.
    // While the handler runs, the extended error describes the failure.
    Answer Critical(uint8_t number) {
        extendedError = static_cast<uint16_t>(19 + number);
        switch (pc.Vectors().RaiseCriticalError(number)) {
            case 0:
                return Answer::Ignore;
            case 1:
                return Answer::Retry;
            case 2:
                throw ProgramExit{255};
            default:
                return Answer::Fail;
        }
    }

    // A request on a drive with no disk: the handler decides. Gives the error
    // for the request, or 0 for ignore.
    uint16_t NoDisk() {
        for (int i = 0; i < kRetryLimit; ++i) {
            const Answer a = Critical(critical_error::kDriveNotReady);
            if (a == Answer::Ignore) return 0;
            if (a == Answer::Fail) break;
        }
        return Fail(dos_error::kFailOnCriticalError);
    }

    OpenHandle* HandleOf(uint16_t handle) {
        if (handle < kHandleCount && handles[handle]) return &*handles[handle];
        return nullptr;
    }

    bool IsStandard(uint16_t handle) const {
        return handle < kStandardHandles && standardOpen[handle];
    }

    bool HostStat(const std::string& path, struct stat& st) {
        ++self.hostCalls_;
        return ::stat(path.c_str(), &st) == 0;
    }

    // The host name in a directory that a DOS name stands for, by the one
    // rule of DosDirectoryListing::HostNameOf. The exact host name is tried
    // on the host first, which spares reading a directory on the way.
    std::optional<std::string> Lookup(const std::string& hostDirectory, std::string_view name) {
        name = WithoutTrailingBlanks(name);
        if (name.empty() || HasWildcards(name)) return std::nullopt;
        if (const DosFolderNames* names = directories.NamesOf(hostDirectory)) {
            if (const std::string* owner = names->OwnerOfAlias(name)) return *owner;
        }
        const std::string host = HostFormOfPcName(name);
        struct stat st {};
        ++self.hostCalls_;
        if (::lstat(InHost(hostDirectory, host).c_str(), &st) == 0) return host;
        const auto listing = directories.Listing(hostDirectory, self.hostCalls_);
        if (listing == nullptr) return std::nullopt;
        return listing->HostNameOf(name);
    }

    static std::string InHost(const std::string& hostDirectory, const std::string& name) {
        return (hostDirectory == "/" ? "" : hostDirectory) + "/" + name;
    }

    // Why a directory that was found cannot be listed: it cannot be read,
    // or it is no longer there (or its path is past the host's limit).
    uint16_t UnlistableError(const std::string& hostDirectory) {
        struct stat st {};
        if (HostStat(hostDirectory, st) && S_ISDIR(st.st_mode))
            return Fail(dos_error::kAccessDenied);
        return Fail(dos_error::kPathNotFound);
    }

    bool CurrentReachable() {
        struct stat st {};
        return currentKnown && HostStat(JoinHost(currentDirectory), st) && S_ISDIR(st.st_mode);
    }

    // Walks directory components from the path's start: the host components
    // of the directory reached, or error 3.
    DosResult<std::vector<std::string>> ResolveDirectory(const DosPath& path, size_t count) {
        if (!path.absolute && !currentKnown) return {Fail(dos_error::kPathNotFound), {}};
        std::vector<std::string> at = path.absolute ? std::vector<std::string>{} : currentDirectory;
        for (size_t i = 0; i < count; ++i) {
            const std::string& part = path.parts[i];
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (!at.empty()) at.pop_back();
                continue;
            }
            const auto hostName = Lookup(JoinHost(at), part);
            if (!hostName) return {Fail(dos_error::kPathNotFound), {}};
            at.push_back(*hostName);
            struct stat st {};
            if (!HostStat(JoinHost(at), st) || !S_ISDIR(st.st_mode))
                return {Fail(dos_error::kPathNotFound), {}};
        }
        return {0, std::move(at)};
    }

    // The host path of the file a DOS path names: error 2 when its last
    // component is not there, 3 for a path or drive that is not.
    DosResult<std::string> ResolveFile(const DosPath& path) {
        if (path.drive < 0 || path.drive > kDriveC) return {Fail(dos_error::kPathNotFound), {}};
        auto dir = ResolveDirectory(path, path.parts.size() - 1);
        if (!dir.Ok()) return {dir.error, {}};
        const std::string& last = path.parts.back();
        if (last == "." || last == "..") return {Fail(dos_error::kFileNotFound), {}};
        const std::string hostDirectory = JoinHost(dir.value);
        const auto hostName = Lookup(hostDirectory, last);
        if (!hostName) {
            // A directory that cannot be reached is a path that is not there.
            struct stat st {};
            if (!HostStat(hostDirectory, st)) return {Fail(dos_error::kPathNotFound), {}};
            return {Fail(dos_error::kFileNotFound), {}};
        }
        dir.value.push_back(*hostName);
        return {0, JoinHost(dir.value)};
    }

    std::string ShortNameIn(const std::vector<std::string>& parent, const std::string& hostName) {
        if (const auto listing = directories.Listing(JoinHost(parent), self.hostCalls_)) {
            if (const auto* e = listing->EntryOfHostName(hostName)) return e->shortName;
        }
        // A directory that cannot be read gives no alias to look up later.
        return ShortNamesOf({hostName}).front();
    }

    std::string DosPathOfComponents(const std::vector<std::string>& components) {
        std::string out;
        std::vector<std::string> parent;
        for (const auto& c : components) {
            if (!out.empty()) out += '\\';
            out += ShortNameIn(parent, c);
            parent.push_back(c);
        }
        return out;
    }

    // --- the read buffer ---

    // Takes in what the host says of the file: its size, and whether the
    // buffer still holds its bytes. The buffer is dropped when the file was
    // written since it was filled, and when the file shrank, which may have
    // been cut and written again within one tick of the clock that stamps it.
    static void NoteHostState(OpenHandle& h, const struct stat& st) {
        const bool written =
            st.st_mtim.tv_sec != h.mtimeSeconds || st.st_mtim.tv_nsec != h.mtimeNanos;
        if (written || st.st_size < h.knownSize) h.bufferLength = 0;
        h.knownSize = st.st_size;
    }

    // Checks the buffer against the file.
    bool CheckBuffer(OpenHandle& h) {
        struct stat st {};
        ++self.hostCalls_;
        if (::fstat(h.fd, &st) != 0) return false;
        h.checkedAtPoll = pc.PollCount();
        NoteHostState(h, st);
        return true;
    }

    // A read from at gave got bytes, and reached the end of the file when
    // atEnd: the file is at least that long, and no longer when it ended.
    static void NoteReadReach(OpenHandle& h, int64_t at, size_t got, bool atEnd) {
        const int64_t reach = at + static_cast<int64_t>(got);
        if (atEnd || reach > h.knownSize) h.knownSize = reach;
    }

    // Reads the file from the position straight into the caller's bytes,
    // past the buffer, which is dropped: a large read would only replace it,
    // and copying it there first costs a pass over the bytes. The count read,
    // fewer than asked only at the end of the file, or a host errno.
    DosResult<size_t> ReadDirect(OpenHandle& h, std::span<uint8_t> into) {
        h.bufferLength = 0;
        size_t got = 0;
        while (got < into.size()) {
            const int64_t at = h.position + static_cast<int64_t>(got);
            const size_t room = static_cast<size_t>(std::min<uint64_t>(
                into.size() - got,
                static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - at)));
            if (room == 0) break;
            ++self.hostCalls_;
            const ssize_t n = ::pread(h.fd, into.data() + got, room, static_cast<off_t>(at));
            if (n < 0) {
                if (errno == EINTR) continue;
                return {static_cast<uint16_t>(errno), 0};
            }
            if (n == 0) {
                NoteReadReach(h, h.position, got, true);
                return {0, got};
            }
            got += static_cast<size_t>(n);
        }
        NoteReadReach(h, h.position, got, false);
        return {0, got};
    }

    // Reads the file from the position into the buffer: the count read, or a
    // host errno.
    DosResult<size_t> Fill(OpenHandle& h, size_t atLeast) {
        h.bufferLength = 0;
        if (h.buffer.size() < std::max(kReadBufferSize, atLeast))
            h.buffer.resize(std::max(kReadBufferSize, atLeast));
        struct stat st {};
        ++self.hostCalls_;
        if (::fstat(h.fd, &st) == 0) {
            h.mtimeSeconds = st.st_mtim.tv_sec;
            h.mtimeNanos = st.st_mtim.tv_nsec;
            h.knownSize = st.st_size;
        }
        size_t got = 0;
        bool atEnd = false;
        while (got < h.buffer.size()) {
            // The host refuses a read whose end would pass the largest
            // position; nothing is there anyway, so that is the file's end.
            const int64_t at = h.position + static_cast<int64_t>(got);
            const size_t room = static_cast<size_t>(std::min<uint64_t>(
                h.buffer.size() - got,
                static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - at)));
            if (room == 0) break;
            ++self.hostCalls_;
            const ssize_t n = ::pread(h.fd, h.buffer.data() + got, room, static_cast<off_t>(at));
            if (n < 0) {
                if (errno == EINTR) continue;
                return {static_cast<uint16_t>(errno), 0};
            }
            if (n == 0) {
                atEnd = true;
                break;
            }
            got += static_cast<size_t>(n);
            if (got >= atLeast) break;  // enough for now; a short pread need not mean the end
        }
        NoteReadReach(h, h.position, got, atEnd);
        h.bufferStart = h.position;
        h.bufferLength = got;
        h.checkedAtPoll = pc.PollCount();
        return {0, got};
    }

    DosResult<uint16_t> Read(uint16_t handle, std::span<uint8_t> into) {
        if (IsStandard(handle)) return {0, 0};  // the devices have no input for us
        OpenHandle* h = HandleOf(handle);
        if (h == nullptr) return {Fail(dos_error::kInvalidHandle), 0};
        const size_t want = std::min<size_t>(into.size(), 0xFFFF);
        if (want == 0) return {0, 0};

        for (int attempt = 0;; ++attempt) {
            if (self.readFaultPending_) {
                self.readFaultPending_ = false;
                const Answer a = Critical(critical_error::kReadFault);
                // Ignoring a read fault completes the read with nothing read:
                // bytes the device never delivered are not made up.
                if (a == Answer::Ignore) return {0, 0};
                if (a == Answer::Fail || attempt >= kRetryLimit)
                    return {Fail(dos_error::kFailOnCriticalError), 0};
                continue;
            }
            // Measured from the buffer's start, so that a position near the
            // largest one cannot overflow.
            const auto holds = [&] {
                return h->position >= h->bufferStart &&
                       static_cast<uint64_t>(h->position - h->bufferStart) + want <=
                           h->bufferLength;
            };
            bool served = holds();
            if (served && h->checkedAtPoll != pc.PollCount()) {
                if (!CheckBuffer(*h)) return {Fail(dos_error::kInvalidHandle), 0};
                served = holds();
            }
            if (!served) {
                // A large read goes straight to the caller's bytes; a small
                // one fills the buffer and is served from it below.
                const bool direct = want >= kDirectReadBytes;
                const auto read = direct ? ReadDirect(*h, into.first(want)) : Fill(*h, want);
                if (!read.Ok()) {
                    if (read.error == EIO) {
                        self.readFaultPending_ = true;  // raised at the top of the loop
                        continue;
                    }
                    return {Fail(read.error == EBADF ? dos_error::kInvalidHandle
                                                     : dos_error::kAccessDenied),
                            0};
                }
                if (direct) {
                    h->position += static_cast<int64_t>(read.value);
                    return {0, static_cast<uint16_t>(read.value)};
                }
            }
            const auto offset = static_cast<size_t>(h->position - h->bufferStart);
            const size_t count =
                std::min(want, h->bufferLength - std::min(offset, h->bufferLength));
            if (count > 0) std::memcpy(into.data(), h->buffer.data() + offset, count);
            h->position += static_cast<int64_t>(count);
            return {0, static_cast<uint16_t>(count)};
        }
    }

    DosResult<int64_t> KnownSize(uint16_t handle) {
        if (IsStandard(handle)) return {0, 0};
        OpenHandle* h = HandleOf(handle);
        if (h == nullptr) return {Fail(dos_error::kInvalidHandle), 0};
        if (h->checkedAtPoll != pc.PollCount() && !CheckBuffer(*h))
            return {Fail(dos_error::kInvalidHandle), 0};
        return {0, h->knownSize};
    }

    DosResult<int64_t> Move(uint16_t handle, uint8_t method, int64_t offset) {
        if (IsStandard(handle)) return {0, 0};
        OpenHandle* h = HandleOf(handle);
        if (h == nullptr) return {Fail(dos_error::kInvalidHandle), 0};
        int64_t from = 0;
        switch (method) {
            case 0:
                break;
            case 1:
                from = h->position;
                break;
            case 2: {
                struct stat st {};
                ++self.hostCalls_;
                if (::fstat(h->fd, &st) != 0) return {Fail(dos_error::kInvalidHandle), 0};
                from = st.st_size;
                // The size is fresh: the buffer may as well be checked with it.
                NoteHostState(*h, st);
                break;
            }
            default:
                return {Fail(dos_error::kInvalidFunction), 0};
        }
        if ((offset > 0 && from > std::numeric_limits<int64_t>::max() - offset) ||
            from + offset < 0) {
            return {Fail(dos_error::kNegativeSeek), 0};
        }
        h->position = from + offset;
        return {0, h->position};
    }

    // --- find first and next ---

    uint16_t Deliver(Search& search, uint32_t id) {
        const auto& entries = search.listing->Entries();
        while (search.next < std::min(search.end, entries.size())) {
            const DosDirectoryEntry& e = entries[search.next++];
            if (!WildcardMatches(search.pattern, e.eleven)) continue;
            const bool hidden = !e.hostName.empty() && e.hostName.front() == '.';
            if (hidden && !(search.attributes & file_attribute::kHidden)) continue;
            struct stat st {};
            if (!HostStat(InHost(search.hostDirectory, e.hostName), st) || !S_ISREG(st.st_mode))
                continue;

            std::span<uint8_t> dta = transferArea;
            std::fill(dta.begin(), dta.begin() + find_result::kSize, uint8_t{0});
            dta[0] = kDriveC + 1;
            std::copy(search.pattern.begin(), search.pattern.end(), dta.begin() + 1);
            dta[12] = search.attributes;
            Put32(dta, 13, id);
            Put32(dta, 17, static_cast<uint32_t>(search.next));
            uint8_t attribute = file_attribute::kArchive;
            if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
                attribute |= file_attribute::kReadOnly;
            if (hidden) attribute |= file_attribute::kHidden;
            dta[find_result::kAttribute] = attribute;
            std::tm local{};
            const time_t mtime = st.st_mtim.tv_sec;
            ::localtime_r(&mtime, &local);
            const int year = std::clamp(local.tm_year - 80, 0, 127);
            Put16(dta, find_result::kTime,
                  static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                        (local.tm_sec / 2)));
            Put16(dta, find_result::kDate,
                  static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday));
            Put32(dta, find_result::kFileSize,
                  st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size));
            std::copy(e.shortName.begin(), e.shortName.end(), dta.begin() + find_result::kName);
            return 0;
        }
        searches.erase(id);
        return Fail(dos_error::kNoMoreFiles);
    }

    uint16_t FindFirst(std::string_view specification, uint8_t attributes) {
        const DosPath path = ParseDosPath(specification);
        if (path.drive == kDriveA || path.drive == kDriveB) {
            const uint16_t e = NoDisk();
            return e != 0 ? e : Fail(dos_error::kNoMoreFiles);
        }
        if (path.drive != kDriveC) return Fail(dos_error::kPathNotFound);
        auto dir = ResolveDirectory(path, path.parts.size() - 1);
        if (!dir.Ok()) return dir.error;
        const std::string& pattern = path.parts.back();
        if (pattern.empty() || pattern == "." || pattern == "..")
            return Fail(dos_error::kFileNotFound);
        Search search;
        search.hostDirectory = JoinHost(dir.value);
        search.listing = directories.Listing(search.hostDirectory, self.hostCalls_);
        if (search.listing == nullptr) return UnlistableError(search.hostDirectory);
        search.pattern = WildcardForm(pattern);
        search.attributes = attributes;
        search.end = search.listing->Entries().size();
        // A name without wildcards finds the one file that opening it would
        // open, never another with a similar 11-character form.
        if (!HasWildcards(pattern)) {
            const auto host = search.listing->HostNameOf(pattern);
            const DosDirectoryEntry* e = host ? search.listing->EntryOfHostName(*host) : nullptr;
            if (e == nullptr) return Fail(dos_error::kFileNotFound);
            search.pattern = e->eleven;
            search.next = search.listing->IndexOf(*e);
            search.end = search.next + 1;
        }
        const uint32_t id = nextSearchId++;
        if (searches.size() >= kSearchesKept) searches.erase(searches.begin());
        auto& kept = searches[id] = search;
        const uint16_t e = Deliver(kept, id);
        return e == dos_error::kNoMoreFiles ? Fail(dos_error::kFileNotFound) : e;
    }

    uint16_t FindNext() {
        if (transferArea.size() < find_result::kSize) return Fail(dos_error::kNoMoreFiles);
        const uint32_t id = Get32(transferArea, 13);
        auto it = searches.find(id);
        if (it == searches.end()) return Fail(dos_error::kNoMoreFiles);
        it->second.next = Get32(transferArea, 17);
        return Deliver(it->second, id);
    }
};

DosFileSystem::DosFileSystem(Machine& machine)
    : pc_(machine), impl_(std::make_unique<Impl>(*this, machine)) {}

DosFileSystem::~DosFileSystem() {
    for (auto& h : handles_) {
        if (h) ::close(h->fd);
    }
}

DosResult<uint16_t> DosFileSystem::Open(std::string_view path, uint8_t accessCode) {
    pc_.NoteWork();
    switch (accessCode & 0x07) {
        case 0:
            break;
        case 1:
        case 2:
            return {impl_->Fail(dos_error::kAccessDenied), 0};
        default:
            return {impl_->Fail(dos_error::kInvalidAccessCode), 0};
    }
    const DosPath parsed = ParseDosPath(path);
    if (parsed.drive == kDriveA || parsed.drive == kDriveB) {
        const uint16_t e = impl_->NoDisk();
        return {e != 0 ? e : impl_->Fail(dos_error::kFileNotFound), 0};
    }
    const auto host = impl_->ResolveFile(parsed);
    if (!host.Ok()) return {host.error, 0};

    uint16_t slot = kStandardHandles;
    while (slot < kHandleCount && impl_->handles[slot])
        ++slot;
    if (slot == kHandleCount) return {impl_->Fail(dos_error::kTooManyOpenFiles), 0};

    // Without blocking, so that a FIFO or a device cannot hang the open; only
    // a regular file is kept.
    ++hostCalls_;
    const int fd = ::open(host.value.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {impl_->Fail(OpenErrorOf(errno)), 0};
    struct stat st {};
    ++hostCalls_;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {impl_->Fail(dos_error::kAccessDenied), 0};
    }
    ++hostCalls_;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto& h = impl_->handles[slot].emplace();
    h.fd = fd;
    h.mtimeSeconds = st.st_mtim.tv_sec;
    h.mtimeNanos = st.st_mtim.tv_nsec;
    h.knownSize = st.st_size;
    return {0, slot};
}

uint16_t DosFileSystem::Close(uint16_t handle) {
    pc_.NoteWork();
    if (impl_->IsStandard(handle)) {
        impl_->standardOpen[handle] = false;
        return 0;
    }
    auto* h = impl_->HandleOf(handle);
    if (h == nullptr) return impl_->Fail(dos_error::kInvalidHandle);
    ++hostCalls_;
    ::close(h->fd);
    impl_->handles[handle].reset();
    return 0;
}

DosResult<uint16_t> DosFileSystem::ReadThroughHost(uint16_t handle, std::span<uint8_t> into) {
    return impl_->Read(handle, into);
}

std::optional<DosFileSystem::SideReader> DosFileSystem::SideReaderFor(uint16_t handle) {
    auto* h = impl_->IsStandard(handle) ? nullptr : impl_->HandleOf(handle);
    if (h == nullptr) return std::nullopt;
    return SideReader(h->fd, sideCalls_);
}

int64_t DosFileSystem::SideReader::ReadAt(int64_t offset, std::span<uint8_t> into) const {
    size_t got = 0;
    while (got < into.size()) {
        const int64_t at = offset + static_cast<int64_t>(got);
        // A read whose end would pass the largest position finds nothing.
        const size_t room = static_cast<size_t>(std::min<uint64_t>(
            into.size() - got, static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - at)));
        if (room == 0) break;
        calls_->fetch_add(1, std::memory_order_relaxed);
        const ssize_t n = ::pread(fd_, into.data() + got, room, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(got);
}

DosResult<int64_t> DosFileSystem::KnownFileSize(uint16_t handle) {
    pc_.NoteWork();
    return impl_->KnownSize(handle);
}

DosResult<int64_t> DosFileSystem::MoveThroughHost(uint16_t handle, uint8_t method, int64_t offset) {
    return impl_->Move(handle, method, offset);
}

uint8_t DosFileSystem::GetCurrentDrive() {
    pc_.NoteWork();
    return kDriveC;
}

void DosFileSystem::SetDiskTransferArea(std::span<uint8_t> area) {
    pc_.NoteWork();
    impl_->transferArea =
        area.size() >= find_result::kSize ? area : std::span<uint8_t>(impl_->defaultTransferArea);
}

DosResult<std::string> DosFileSystem::GetCurrentDirectory(uint8_t drive) {
    pc_.NoteWork();
    const int index = drive == 0 ? kDriveC : drive - 1;
    if (index == kDriveA || index == kDriveB) {
        // Ignored, the drive's directory is its root, as DOS keeps it.
        const uint16_t e = impl_->NoDisk();
        return {e, {}};
    }
    if (index != kDriveC) return {impl_->Fail(dos_error::kInvalidDrive), {}};
    // A directory that has gone, or lies past the host's path limit, has no
    // path to give; the root is not given in its place.
    if (!impl_->CurrentReachable()) return {impl_->Fail(dos_error::kPathNotFound), {}};
    return {0, impl_->DosPathOfComponents(impl_->currentDirectory)};
}

uint16_t DosFileSystem::ChangeDirectory(std::string_view path) {
    pc_.NoteWork();
    const DosPath parsed = ParseDosPath(path);
    if (parsed.drive == kDriveA || parsed.drive == kDriveB) {
        const uint16_t e = impl_->NoDisk();
        return e != 0 ? e : impl_->Fail(dos_error::kPathNotFound);
    }
    if (parsed.drive != kDriveC) return impl_->Fail(dos_error::kPathNotFound);
    if (!parsed.absolute && parsed.parts.size() == 1 && parsed.parts[0].empty()) {
        return impl_->Fail(dos_error::kPathNotFound);
    }
    auto dir = impl_->ResolveDirectory(parsed, parsed.parts.size());
    if (!dir.Ok()) return dir.error;
    impl_->currentDirectory = std::move(dir.value);
    impl_->currentKnown = true;
    return 0;
}

uint16_t DosFileSystem::FindFirst(std::string_view specification, uint8_t attributes) {
    pc_.NoteWork();
    return impl_->FindFirst(specification, attributes);
}

uint16_t DosFileSystem::FindNext() {
    pc_.NoteWork();
    return impl_->FindNext();
}

uint16_t DosFileSystem::GetExtendedError() {
    pc_.NoteWork();
    return impl_->extendedError;
}

bool DosFileSystem::SetCurrentHostDirectory(const std::string& hostPath) {
    if (hostPath.empty() || hostPath.front() != '/') return false;
    struct stat st {};
    if (!impl_->HostStat(hostPath, st) || !S_ISDIR(st.st_mode)) return false;
    impl_->currentDirectory = SplitHost(hostPath);
    impl_->currentKnown = true;
    return true;
}

std::string DosFileSystem::CurrentHostDirectory() const {
    return JoinHost(impl_->currentDirectory);
}

DosResult<std::string> DosFileSystem::HostPathOf(std::string_view path) {
    pc_.NoteWork();
    const DosPath parsed = ParseDosPath(path);
    if (parsed.drive == kDriveA || parsed.drive == kDriveB) {
        const uint16_t e = impl_->NoDisk();
        return {e != 0 ? e : impl_->Fail(dos_error::kFileNotFound), {}};
    }
    auto host = impl_->ResolveFile(parsed);
    if (!host.Ok()) return host;
    struct stat st {};
    if (!impl_->HostStat(host.value, st)) return {impl_->Fail(dos_error::kFileNotFound), {}};
    if (!S_ISREG(st.st_mode)) return {impl_->Fail(dos_error::kAccessDenied), {}};
    return host;
}

std::string DosFileSystem::DosPathOf(const std::string& hostPath) {
    if (hostPath.empty() || hostPath.front() != '/') return {};
    return "C:\\" + impl_->DosPathOfComponents(SplitHost(hostPath));
}

}  // namespace orvante
