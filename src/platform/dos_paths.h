#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_directory_cache.h"
#include "platform/dos_results.h"

struct stat;

namespace orvante {

class DosFailures;
class Machine;

constexpr int kDriveA = 0;
constexpr int kDriveB = 1;
constexpr int kDriveC = 2;

// A DOS path taken apart: drive (0 for A; -1 for a letter that names no
// drive), whether it starts at the root, and its components. A path ending in
// a backslash has an empty last component.
struct DosPath {
    int drive = kDriveC;
    bool absolute = false;
    std::vector<std::string> parts;
};
// DOS reads a path up to its zero byte; a slash is a backslash.
DosPath ParseDosPath(std::string_view path);

// A host path as its components under the root.
using HostComponents = std::vector<std::string>;
std::string JoinHost(const HostComponents& components);  // "/" for none
// An absolute host path's components, "." and ".." taken as the host takes them.
HostComponents SplitHost(const std::string& hostPath);
std::string InHost(const std::string& hostDirectory, const std::string& name);

// Paths and names on drive C:, the host's root: its DOS current directory
// (kept here; the process never changes directory), and the host folders and
// files that DOS paths name, each component by the one name rule of
// DosDirectoryListing::HostNameOf.
class DosPaths {
public:
    // The current directory starts as the process's working directory.
    DosPaths(Machine& pc, DosFailures& failures, uint64_t& hostCalls);

    const HostComponents& Current() const { return current_; }
    void SetCurrent(HostComponents components) {
        current_ = std::move(components);
        currentKnown_ = true;
    }
    // The current directory is still there, within the host's path limit.
    bool CurrentReachable();

    // Walks the path's first count components: the host components of the
    // directory reached, or error 3.
    DosResult<HostComponents> ResolveDirectory(const DosPath& path, size_t count);
    // The host path of the file a DOS path names: error 2 when its last
    // component is not there, 3 for a path or drive that is not.
    DosResult<std::string> ResolveFile(const DosPath& path);
    // The DOS path (no drive, no leading backslash) of host components: each
    // by its 8.3 name, an alias where the host name needs one.
    std::string DosPathOfComponents(const HostComponents& components);
    // Why a directory that was found cannot be listed: it cannot be read,
    // or it is no longer there (or its path is past the host's limit).
    DosError UnlistableError(const std::string& hostDirectory);

    bool HostStat(const std::string& path, struct stat& st);
    // The directory readings every service shares.
    std::shared_ptr<const DosDirectoryListing> Listing(const std::string& hostDirectory) {
        return directories_.Listing(hostDirectory, hostCalls_);
    }

private:
    // The host name in a directory that a DOS name stands for. The exact
    // host name is tried on the host first, which spares reading a directory
    // on the way.
    std::optional<std::string> Lookup(const std::string& hostDirectory, std::string_view name);
    std::string ShortNameIn(const HostComponents& parent, const std::string& hostName);

    DosFailures& failures_;
    uint64_t& hostCalls_;
    DosDirectoryCache directories_;
    HostComponents current_;
    // False when the process started in a directory that no longer had a
    // name: then no relative path leads anywhere, rather than to the root.
    bool currentKnown_ = true;
};

}  // namespace orvante
