/*
 * Makes a randomly named folder under the system's temporary directory, writes files and
 * subfolders below a root folder, and deletes that root with its contents on destruction.
 */
#include "headless/host_temp_folder.h"

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace orvante {

std::filesystem::path MakeHostTempFolder() {
    static std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char kHex[] = "0123456789ABCDEF";
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = "OV";
        uint64_t bits = random();
        // Takes the lowest four bits first: bits ending in 0x12345F give the name OVF54321.
        for (int i = 0; i < 6; ++i, bits >>= 4)
            name += kHex[bits & 15];
        std::error_code error;
        // Creating the folder is also the test for a free name: an existing folder gives false
        // without an error, and the loop draws another name.
        if (std::filesystem::create_directory(base / name, error)) return base / name;
        if (error) throw std::system_error(error, "cannot make a temporary folder");
    }
    throw std::runtime_error("no free name for a temporary folder");
}

}  // namespace orvante

namespace orvante {

HostTempFolder::~HostTempFolder() {
    // Takes the error so that a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string HostTempFolder::Path(std::string_view relative) const {
    return relative.empty() ? root_.string() : (root_ / relative).string();
}

void HostTempFolder::Write(std::string_view relative, std::string_view bytes) const {
    std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open, for instance when the parent folder has not been made with
    // MakeDirectory.
    if (!out) throw std::runtime_error("cannot write " + Path(relative));
}

void HostTempFolder::MakeDirectory(std::string_view relative) const {
    std::filesystem::create_directories(root_ / relative);
}

}  // namespace orvante
