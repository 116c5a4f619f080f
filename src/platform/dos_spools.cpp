#include "platform/dos_spools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/compression_format.h"
#include "platform/dos_names.h"
#include "platform/dos_paths.h"
#include "platform/spool.h"

namespace orvante {

namespace {

constexpr std::chrono::milliseconds kFirstBytesWait{10};

}  // namespace

void DosSpools::Attach(std::string name, OwnedFd file, std::shared_ptr<Spool> spool) {
    attached_.push_back({std::move(name), std::move(file), std::move(spool)});
}

const DosSpools::Attached* DosSpools::Named(const DosPath& path) const {
    if (path.parts.empty()) return nullptr;
    const std::string_view last = WithoutTrailingBlanks(path.parts.back());
    for (const Attached& a : attached_) {
        if (DosNamesEqual(a.name, last)) return &a;
    }
    return nullptr;
}

bool DosSpools::IsStream(const Spool* spool) const {
    for (const Attached& a : attached_) {
        if (a.spool.get() == spool) return true;
    }
    return false;
}

std::shared_ptr<Spool> DosSpools::DecodedTextOf(int fd) {
    std::array<uint8_t, kLongestCompressionSignature> first{};
    const ssize_t got = ::pread(fd, first.data(), first.size(), 0);
    if (got <= 0) return nullptr;
    if (SniffCompression({first.data(), static_cast<size_t>(got)}).format ==
        CompressionFormat::None)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return nullptr;
    const int64_t mtime = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    if (last_ && last_->device == st.st_dev && last_->inode == st.st_ino &&
        last_->size == st.st_size && last_->mtimeNanos == mtime)
        return last_->spool;
    // The decoder reads from the file's start; the handle that opened it
    // goes over to the spool at once, and leaves the descriptor to it.
    OwnedFd source(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!source || ::lseek(source.Get(), 0, SEEK_SET) != 0) return nullptr;
    auto spool = std::make_shared<Spool>(source.Release(), Spool::Options{});
    last_ = Decoded{st.st_dev, st.st_ino, st.st_size, mtime, spool};
    // The first page is there at once when the decoder is quick to it.
    spool->WaitForFirstBytes(kFirstBytesWait);
    return spool;
}

}  // namespace orvante
