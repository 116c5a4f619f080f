#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include "headless/host_temp_folder.h"

namespace orvante::testing {

// A temporary host directory that tests fill with files and remove again.
class TempTree {
public:
    TempTree() { root_ = MakeHostTempFolder(); }
    ~TempTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::string Path(std::string_view relative = {}) const {
        return relative.empty() ? root_.string() : (root_ / relative).string();
    }
    void Write(std::string_view relative, std::string_view bytes) const {
        std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write test file");
    }
    void MakeDirectory(std::string_view relative) const {
        std::filesystem::create_directories(root_ / relative);
    }

private:
    std::filesystem::path root_;
};

}  // namespace orvante::testing
