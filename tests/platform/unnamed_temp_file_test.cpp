/*
 * Checks temporary files that have no name in any folder, asking the kernel about the open
 * descriptor because there is no path to look up. One test makes a file by each of the two methods
 * and looks at its contents, link count, permissions and close-on-exec flag. Another sets TMPDIR,
 * for one case at a time, and follows the descriptor back to the folder it was made in. The last
 * asks for a file in a folder that does not exist.
 */
#include "platform/unnamed_temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "headless/host_temp_folder.h"

namespace orvante {
namespace {

// A default-made directory_iterator is the end position, so a new one equal to it has found no
// entry. The iterator leaves out "." and "..".
bool FolderIsEmpty(const std::filesystem::path& folder) {
    return std::filesystem::directory_iterator(folder) == std::filesystem::directory_iterator();
}

// What a file holds from its start, read through its own descriptor.
std::string Contents(int fd) {
    std::string bytes;
    char chunk[4096];
    for (off_t at = 0;;) {
        // Reading at a given offset leaves the descriptor's own position alone, so the start is
        // read even though writing has left that position at the end.
        const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
        // End of file and a read error both stop here, so a failed read shows up as contents that
        // are too short.
        if (got <= 0) return bytes;
        bytes.append(chunk, static_cast<size_t>(got));
        at += got;
    }
}

// TMPDIR for the length of a test.
class TmpdirSetting {
public:
    explicit TmpdirSetting(const char* value) {
        // Copied into a string before the variable is changed, because setenv and unsetenv may
        // invalidate what getenv returned.
        if (const char* old = ::getenv("TMPDIR")) old_ = old;
        if (value) {
            ::setenv("TMPDIR", value, 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    // An empty `old_` means that TMPDIR was not set before, which differs from being set to an
    // empty text, so it is removed again.
    ~TmpdirSetting() {
        if (old_) {
            ::setenv("TMPDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    std::optional<std::string> old_;
};

// Both ways of making one: the file has no name in its folder from the
// start, and holds what is written into it.
TEST(UnnamedTempFile, HasNoNameAndKeepsWhatIsWritten) {
    for (bool withoutName : {true, false}) {
        SCOPED_TRACE(withoutName ? "O_TMPFILE" : "created and unlinked");
        HostTempFolder folder;
        OwnedFd file = OpenUnnamedTempFileIn(folder.Path(), withoutName);
        ASSERT_TRUE(file) << std::strerror(errno);
        EXPECT_TRUE(FolderIsEmpty(folder.Root()));
        const std::string bytes = "a job\r\n\x1a\0end";
        ASSERT_EQ(::write(file.Get(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
        EXPECT_EQ(Contents(file.Get()), bytes);
        // A link count of 0 shows that no folder anywhere names the file; the empty folder above
        // speaks for that folder alone.
        struct stat info {};
        ASSERT_EQ(::fstat(file.Get(), &info), 0);
        EXPECT_EQ(info.st_nlink, 0u);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "nobody else may read a job";
        EXPECT_TRUE(::fcntl(file.Get(), F_GETFD) & FD_CLOEXEC) << "no child inherits it";
    }
}

// The folder a descriptor's file was made in, as the kernel names it.
std::string FolderOf(int fd) {
    // The kernel gives a link target for a file without a name too. Its last part is made up or
    // marked as deleted, and parent_path drops it, leaving the folder.
    const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
    return target.parent_path().string();
}

TEST(UnnamedTempFile, IsMadeInTmpdirElseInTmp) {
    HostTempFolder folder;
    const std::string here = folder.Path();
    const std::string missing = folder.Path("gone");
    struct Case {
        const char* tmpdir;
        std::string expectedFolder;
    } cases[] = {{here.c_str(), here},
                 {missing.c_str(), "/tmp"},  // a TMPDIR that is not there
                 {"", "/tmp"},
                 {nullptr, "/tmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tmpdir ? c.tmpdir : "no TMPDIR");
        // Lives for one pass of the loop, so each case starts from the TMPDIR the test program was
        // given.
        TmpdirSetting setting(c.tmpdir);
        OwnedFd file = OpenUnnamedTempFile();
        ASSERT_TRUE(file);
        EXPECT_EQ(FolderOf(file.Get()), c.expectedFolder);
    }
    EXPECT_TRUE(FolderIsEmpty(folder.Root()));
}

TEST(UnnamedTempFile, FolderThatTakesNoneGivesAnInvalidDescriptor) {
    HostTempFolder folder;
    for (bool withoutName : {true, false}) {
        // Cleared first so that ENOENT can only come from this call and not from the pass before.
        errno = 0;
        EXPECT_FALSE(OpenUnnamedTempFileIn(folder.Path("gone"), withoutName));
        EXPECT_EQ(errno, ENOENT);
    }
}

}  // namespace
}  // namespace orvante
