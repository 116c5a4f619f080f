#pragma once
// A chain of folders deeper than the host's path limit, for tests of a
// working directory no path can name. It is made and removed one folder at
// a time relative to the one above, since no path that long can be used.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace orvante::testing {

class DeepFolder {
public:
    // Under `top` (which must exist): folders of `component` characters each,
    // at least one, until the bottom's path is longer than `length`.
    DeepFolder(std::filesystem::path top, size_t length, size_t component = 200)
        : top_(std::move(top)), name_(component, 'd') {
        const size_t above = top_.string().size();
        depth_ = (length > above ? (length - above) / (component + 1) : 0) + 1;
        int at = ::open(top_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        for (size_t i = 0; i < depth_ && at >= 0; ++i) {
            ::mkdirat(at, name_.c_str(), 0700);
            const int next = ::openat(at, name_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
            ::close(at);
            at = next;
        }
        if (at < 0) throw std::runtime_error("cannot make the deep folder");
        ::close(at);
    }
    ~DeepFolder() {
        const int at = ::open(top_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        if (at >= 0) {
            Remove(at, name_);
            ::close(at);
        }
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    size_t Depth() const { return depth_; }
    const std::string& Component() const { return name_; }
    // The bottom's path length.
    size_t Length() const { return top_.string().size() + depth_ * (name_.size() + 1); }

    // Runs `work` with the process's working directory at the bottom, then
    // goes back to where it was.
    void AtTheBottom(const std::function<void()>& work) const {
        const int back = ::open(".", O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        bool there = ::chdir(top_.c_str()) == 0;
        for (size_t i = 0; there && i < depth_; ++i)
            there = ::chdir(name_.c_str()) == 0;
        if (there) work();
        if (::fchdir(back) != 0) throw std::runtime_error("cannot go back");
        ::close(back);
        if (!there) throw std::runtime_error("cannot reach the bottom");
    }

private:
    static void Remove(int parent, const std::string& name) {
        const int at = ::openat(parent, name.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        if (at >= 0) {
            if (DIR* dir = ::fdopendir(::dup(at))) {
                while (const dirent* d = ::readdir(dir)) {
                    const std::string entry = d->d_name;
                    if (entry == "." || entry == "..") continue;
                    if (::unlinkat(at, entry.c_str(), 0) != 0) Remove(at, entry);
                }
                ::closedir(dir);
            }
            ::close(at);
        }
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }

    std::filesystem::path top_;
    std::string name_;
    size_t depth_ = 0;
};

}  // namespace orvante::testing
