#pragma once
// A temporary host folder whose own name is a valid 8.3 name, so that its
// DOS path holds no alias of it: an alias is numbered among the names beside
// it that need one, and in the shared temporary folder those come and go
// while other tests run.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvante::shell_test {

class ShortNameFolder {
public:
    ShortNameFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "OVXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~ShortNameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ShortNameFolder(const ShortNameFolder&) = delete;
    ShortNameFolder& operator=(const ShortNameFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::string Path(std::string_view relative = {}) const {
        return relative.empty() ? root_.string() : (root_ / relative).string();
    }
    void Write(std::string_view relative, std::string_view bytes) const {
        std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write a test file");
    }
    void MakeDirectory(std::string_view relative) const {
        std::filesystem::create_directories(root_ / relative);
    }

private:
    std::filesystem::path root_;
};

}  // namespace orvante::shell_test
