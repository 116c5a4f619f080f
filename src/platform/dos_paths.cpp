/*
 * Turns DOS paths into host paths and back. ParseDosPath takes the text apart, ResolveDirectory
 * walks the parts from the root or from the current directory, with Lookup finding the host name
 * for each, and ResolveFile adds the last part. DosPathOfComponents goes the other way, by the
 * short names in the directory listings. The current directory is only a list of components held
 * here, and relative paths need currentKnown_ to be true.
 */
#include "platform/dos_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos_failures.h"
#include "platform/dos_names.h"

namespace orvante {

// The parts are never empty: what follows the last separator is pushed even when it is nothing,
// and callers count on that for parts.size() - 1 and parts.back(). "C:\DOS\\A.TXT" gives drive 2,
// absolute, DOS and A.TXT; "\DOS\" gives DOS and an empty part.
DosPath ParseDosPath(std::string_view path) {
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
            // The drive is already cut off, so "C:\X" is absolute and "C:X\Y" is relative.
            if (first) out.absolute = true;
            if (!part.empty()) out.parts.push_back(std::move(part));
            // A moved-from string has no promised content, so it is emptied before the next part
            // is gathered.
            part.clear();
        } else {
            part += c;
        }
        first = false;
    }
    out.parts.push_back(std::move(part));
    return out;
}

std::string JoinHost(const HostComponents& components) {
    if (components.empty()) return "/";
    std::string out;
    for (const auto& c : components)
        out += "/" + c;
    return out;
}

// Works on the text alone: "/a/./b/../c" becomes a and c, and ".." at the root stays at the root.
HostComponents SplitHost(const std::string& hostPath) {
    HostComponents out;
    std::string part;
    const auto take = [&] {
        if (part.empty() || part == ".") return;
        if (part == "..") {
            if (!out.empty()) out.pop_back();
        } else {
            out.push_back(part);
        }
    };
    for (char c : hostPath) {
        if (c == '/') {
            take();
            part.clear();
        } else {
            part += c;
        }
    }
    // No slash follows the last component, so it is taken here; after a trailing slash there is
    // nothing left to take.
    take();
    return out;
}

// The root already is the slash, so it is dropped first: "/" and "A" give "/A", not "//A".
std::string InHost(const std::string& hostDirectory, const std::string& name) {
    return (hostDirectory == "/" ? "" : hostDirectory) + "/" + name;
}

DosPaths::DosPaths(Machine& pc, DosFailures& failures, uint64_t& hostCalls)
    : failures_(failures), hostCalls_(hostCalls), directories_(pc) {
    // Any length: a directory deeper than the host's path limit is still
    // where the process is, not the root.
    ++hostCalls_;
    // Given no buffer and size 0, the C library allocates one as long as the path needs, hence the
    // free.
    if (char* cwd = ::getcwd(nullptr, 0)) {
        current_ = SplitHost(cwd);
        std::free(cwd);
    } else {
        currentKnown_ = false;
    }
}

bool DosPaths::HostStat(const std::string& path, struct stat& st) {
    ++hostCalls_;
    return ::stat(path.c_str(), &st) == 0;
}

// currentKnown_ comes first because an unknown current directory leaves current_ empty, which
// JoinHost would turn into the root, and that is there.
bool DosPaths::CurrentReachable() {
    struct stat st {};
    return currentKnown_ && HostStat(JoinHost(current_), st) && S_ISDIR(st.st_mode);
}

// The order decides which file wins: the owner of an alias comes before a host file spelled the
// same, and the directory is read only when neither gives an answer.
std::optional<std::string> DosPaths::Lookup(const std::string& hostDirectory,
                                            std::string_view name) {
    name = WithoutTrailingBlanks(name);
    if (name.empty() || HasWildcards(name)) return std::nullopt;
    if (const DosFolderNames* names = directories_.NamesOf(hostDirectory)) {
        if (const std::string* owner = names->OwnerOfAlias(name)) return *owner;
    }
    const std::string host = HostFormOfPcName(name);
    struct stat st {};
    ++hostCalls_;
    // lstat lets a symbolic link count as a name even when its target is gone; whether the target
    // will do is for the caller to find out.
    if (::lstat(InHost(hostDirectory, host).c_str(), &st) == 0) return host;
    const auto listing = Listing(hostDirectory);
    if (listing == nullptr) return std::nullopt;
    return listing->HostNameOf(name);
}

DosError DosPaths::UnlistableError(const std::string& hostDirectory) {
    struct stat st {};
    if (HostStat(hostDirectory, st) && S_ISDIR(st.st_mode))
        return failures_.Fail(DosError::AccessDenied);
    return failures_.Fail(DosError::PathNotFound);
}

// count must not be above the number of parts; ResolveFile and find first pass one less, keeping
// the last part for themselves. ".." drops the component last walked, so \A\..\B goes through A,
// the root and B, and A must exist.
DosResult<HostComponents> DosPaths::ResolveDirectory(const DosPath& path, size_t count) {
    if (!path.absolute && !currentKnown_) return {failures_.Fail(DosError::PathNotFound), {}};
    HostComponents at = path.absolute ? HostComponents{} : current_;
    for (size_t i = 0; i < count; ++i) {
        const std::string& part = path.parts[i];
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!at.empty()) at.pop_back();
            continue;
        }
        const auto hostName = Lookup(JoinHost(at), part);
        if (!hostName) return {failures_.Fail(DosError::PathNotFound), {}};
        at.push_back(*hostName);
        struct stat st {};
        // Lookup finds files as well as folders, so each step is checked before the next one
        // builds on it. HostStat follows links, so a link to a directory can be walked through.
        if (!HostStat(JoinHost(at), st) || !S_ISDIR(st.st_mode))
            return {failures_.Fail(DosError::PathNotFound), {}};
    }
    return {DosError::None, std::move(at)};
}

// Only the existence of the last name is settled here, not its type: a directory's name resolves
// too. An empty last part fails in Lookup and ends as error 2.
DosResult<std::string> DosPaths::ResolveFile(const DosPath& path) {
    if (path.drive < 0 || path.drive > kDriveC) return {failures_.Fail(DosError::PathNotFound), {}};
    auto dir = ResolveDirectory(path, path.parts.size() - 1);
    if (!dir.Ok()) return {dir.error, {}};
    const std::string& last = path.parts.back();
    if (last == "." || last == "..") return {failures_.Fail(DosError::FileNotFound), {}};
    const std::string hostDirectory = JoinHost(dir.value);
    const auto hostName = Lookup(hostDirectory, last);
    if (!hostName) {
        // A directory that cannot be reached is a path that is not there.
        struct stat st {};
        if (!HostStat(hostDirectory, st)) return {failures_.Fail(DosError::PathNotFound), {}};
        return {failures_.Fail(DosError::FileNotFound), {}};
    }
    dir.value.push_back(*hostName);
    return {DosError::None, JoinHost(dir.value)};
}

std::string DosPaths::ShortNameIn(const HostComponents& parent, const std::string& hostName) {
    if (const auto listing = Listing(JoinHost(parent))) {
        if (const auto* e = listing->EntryOfHostName(hostName)) return e->shortName;
    }
    // A directory that cannot be read gives no alias to look up later.
    return ShortNamesOf({hostName}).front();
}

// A short name belongs to its directory, so parent grows along with the walk: for usr and lib, usr
// is looked up in "/" and lib in "/usr". The root itself gives an empty string.
std::string DosPaths::DosPathOfComponents(const HostComponents& components) {
    std::string out;
    HostComponents parent;
    for (const auto& c : components) {
        if (!out.empty()) out += '\\';
        out += ShortNameIn(parent, c);
        parent.push_back(c);
    }
    return out;
}

}  // namespace orvante
