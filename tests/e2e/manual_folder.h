#pragma once
// A folder of a flow's own holding a copy of the program's manual, the way a
// user starts the program beside it, and the manual's lines to compare with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless/host_temp_folder.h"

namespace orvante::e2e {

// The manual's lines, without their line ends.
inline std::vector<std::string> ManualLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The text blank padded (or cut) to a width, as a window row shows it.
inline std::string Padded(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

class ManualFolder : public HostTempFolder {
public:
    ManualFolder() {
        const char* root = std::getenv("ORVANTE_SOURCE_DIR");
        if (root == nullptr) throw std::runtime_error("ORVANTE_SOURCE_DIR is not set");
        std::filesystem::copy_file(std::filesystem::path(root) / "ORVA4.DOC", Root() / "ORVA4.DOC");
        lines_ = ManualLines(Root() / "ORVA4.DOC");
    }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace orvante::e2e
