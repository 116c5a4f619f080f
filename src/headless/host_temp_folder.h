#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace orvante {

// Makes a new folder under the host's temporary directory for a test's files.
// Its name is an upper-case 8.3 name ("OV" and six hex digits), so DOS reaches
// it by that name: an alias would change whenever someone else adds or removes
// a name that needs one beside it.
std::filesystem::path MakeHostTempFolder();

// Such a folder for the length of a test, removed with everything in it.
class HostTempFolder {
public:
    HostTempFolder() : root_(MakeHostTempFolder()) {}
    ~HostTempFolder();
    HostTempFolder(const HostTempFolder&) = delete;
    HostTempFolder& operator=(const HostTempFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // The host path of a name in the folder (the folder itself for "").
    std::string Path(std::string_view relative = {}) const;
    // Writes the bytes into a file of the folder, replacing what it held.
    void Write(std::string_view relative, std::string_view bytes) const;
    void MakeDirectory(std::string_view relative) const;

private:
    std::filesystem::path root_;
};

}  // namespace orvante
