#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../dosfile/temp_tree.h"
#include "deep_folder.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "platform/program_exit.h"

namespace orvante {
namespace {

using testing::TempTree;
namespace fs = std::filesystem;

// The DOS attribute bits read-only 1, hidden 2, system 4 and archive 20h. A search with this mask
// also delivers hidden files, which a mask of 0 leaves out.
constexpr uint8_t kAllFiles = 0x27;

// A machine whose C: current directory is a fresh temporary folder.
class DosFiles : public ::testing::Test {
protected:
    DosFiles() { EXPECT_TRUE(files().SetCurrentHostDirectory(tree.Path())); }

    DosFileSystem& files() { return pc.machine.Files(); }

    // The name in the find result ends with a NUL, which is where this conversion stops. It holds
    // the latest result only.
    std::string NameInResult() const {
        return reinterpret_cast<const char*>(dta.data() + find_result::kName);
    }

    // Every name find first and next deliver, in their order.
    std::vector<std::string> Find(const std::string& pattern, uint8_t attributes = kAllFiles) {
        std::vector<std::string> names;
        files().SetDiskTransferArea(dta);
        for (DosError e = files().FindFirst(pattern, attributes); e == DosError::None;
             e = files().FindNext()) {
            names.push_back(NameInResult());
        }
        return names;
    }

    std::string ReadAll(const std::string& dosPath) {
        const auto opened = files().Open(dosPath, 0);
        if (!opened.Ok()) return "error " + std::to_string(static_cast<int>(opened.error));
        std::string text;
        std::array<uint8_t, 7> chunk{};
        for (;;) {
            const auto got = files().Read(opened.value, chunk);
            if (!got.Ok() || got.value == 0) break;
            text.append(reinterpret_cast<const char*>(chunk.data()), got.value);
        }
        static_cast<void>(files().Close(opened.value));
        return text;
    }

    TempTree tree;
    HeadlessPc pc;
    std::array<uint8_t, 43> dta{};
};

TEST_F(DosFiles, NamesDosCannotHoldAreListedAndReachedThroughTheirAliases) {
    // Each file contains its own host name, so what ReadAll returns tells which file an alias led
    // to.
    for (const char* name : {"Long File Name.text", "longfilename.txt", "longfile-two.txt",
                             "README.TXT", "readme.txt", "two.dots.txt"}) {
        tree.Write(name, name);
    }
    const std::vector<std::string> listed = Find("*.*");
    // An alias takes the first six characters in upper case without blanks, a number and three
    // letters of extension; an inner dot turns into an underscore. Numbers go up in host name
    // order within the same stem and extension: "longfile-two.txt" sorts before "longfilename.txt"
    // because '-' comes before 'n', so it gets ~1. The list itself is ordered by DOS name.
    const std::vector<std::string> want{"LONGFI~1.TEX", "LONGFI~1.TXT", "LONGFI~2.TXT",
                                        "README.TXT",   "README~1.TXT", "TWO_DO~1.TXT"};
    ASSERT_EQ(listed, want);
    EXPECT_EQ(ReadAll("LONGFI~1.TEX"), "Long File Name.text");
    EXPECT_EQ(ReadAll("longfi~1.txt"), "longfile-two.txt");
    EXPECT_EQ(ReadAll("LONGFI~2.TXT"), "longfilename.txt");
    EXPECT_EQ(ReadAll("README.TXT"), "README.TXT");
    EXPECT_EQ(ReadAll("README~1.TXT"), "readme.txt");
    EXPECT_EQ(ReadAll("two_do~1.txt"), "two.dots.txt");
    // The exact host name is found too, before any name that only folds to it.
    EXPECT_EQ(ReadAll("readme.txt"), "readme.txt");
    // A name DOS could not hold still opens when it is given exactly as the host has it.
    EXPECT_EQ(ReadAll("Long File Name.text"), "Long File Name.text");
    // Through a path as well, with either separator.
    EXPECT_EQ(ReadAll("C:" + files().DosPathOf(tree.Path()).substr(2) + "\\LONGFI~2.TXT"),
              "longfilename.txt");
    EXPECT_EQ(ReadAll("./longfi~2.txt"), "longfilename.txt");
}

TEST_F(DosFiles, AnAliasKeepsItsFileWhenANameThatSortsFirstAppears) {
    tree.Write("second long name.txt", "2");
    EXPECT_EQ(Find("*.TXT"), std::vector<std::string>{"SECOND~1.TXT"});
    tree.Write("Second Long Name.txt", "1");  // sorts first among the aliased names
    EXPECT_EQ(Find("*.TXT"), (std::vector<std::string>{"SECOND~1.TXT", "SECOND~2.TXT"}));
    EXPECT_EQ(ReadAll("SECOND~1.TXT"), "2");
    EXPECT_EQ(ReadAll("SECOND~2.TXT"), "1");
}

// Host names are UTF-8: the PC sees those the code page can show in code
// page 437, and reaches every other one through an alias.
TEST_F(DosFiles, HostNamesAreSeenInCodePage437OrThroughAnAlias) {
    for (const char* name : {"résumé.txt", "日本語.txt", "ÆØÅ.txt", "caf\xE9.txt"})
        tree.Write(name, name);
    const std::vector<std::string> want{"CAF_~1.TXT", "r\x82sum\x82.txt", "___~1.TXT",
                                        "\x92_\x8F~1.TXT"};
    EXPECT_EQ(Find("*.*"), want);
    EXPECT_EQ(ReadAll("r\x82sum\x82.txt"), "résumé.txt");
    EXPECT_EQ(ReadAll("R\x82SUM\x82.TXT"), "résumé.txt");  // a to z in either case
    EXPECT_EQ(ReadAll("___~1.TXT"), "日本語.txt");
    EXPECT_EQ(ReadAll("\x92_\x8F~1.txt"), "ÆØÅ.txt");
    EXPECT_EQ(ReadAll("caf_~1.txt"), "caf\xE9.txt");
    // The host's bytes mean nothing to the PC: they are code page 437 too.
    EXPECT_EQ(ReadAll("résumé.txt"), "error 2");
    EXPECT_EQ(ReadAll("caf\xE9.txt"), "error 2");
    // The way back, for every path handed out.
    const std::string folder = files().DosPathOf(tree.Path());
    EXPECT_EQ(files().DosPathOf(tree.Path("résumé.txt")), folder + "\\r\x82sum\x82.txt");
    EXPECT_EQ(files().DosPathOf(tree.Path("日本語.txt")), folder + "\\___~1.TXT");
    EXPECT_EQ(ReadAll(files().DosPathOf(tree.Path("ÆØÅ.txt"))), "ÆØÅ.txt");
}

TEST_F(DosFiles, FoldersAreNamedInCodePage437Too) {
    tree.MakeDirectory("Übung");
    tree.Write("Übung/a.txt", "a");
    ASSERT_EQ(files().ChangeDirectory("\x9A"
                                      "BUNG"),
              DosError::None);  // Ü is its own upper case
    EXPECT_EQ(files().CurrentHostDirectory(), tree.Path("Übung"));
    const std::string current = files().GetCurrentDirectory(0).value;
    EXPECT_EQ(current.substr(current.size() - 6),
              "\\\x9A"
              "bung");
    EXPECT_EQ(ReadAll("A.TXT"), "a");
}

// Once an alias has named a file it names that file and no other, whatever
// appears or disappears beside it; a file that has gone leaves its alias
// naming nothing.
TEST_F(DosFiles, AnAliasNamesTheSameFileUntilTheProgramEnds) {
    tree.Write("my report.txt", "report");
    ASSERT_EQ(Find("*.*"), std::vector<std::string>{"MYREPO~1.TXT"});
    tree.Write("my repo a.txt", "repo a");  // sorts before "my report.txt"
    EXPECT_EQ(ReadAll("MYREPO~1.TXT"), "report");
    EXPECT_EQ(Find("*.*"), (std::vector<std::string>{"MYREPO~1.TXT", "MYREPO~2.TXT"}));
    EXPECT_EQ(ReadAll("MYREPO~2.TXT"), "repo a");

    fs::remove(tree.Root() / "my report.txt");
    EXPECT_EQ(files().Open("MYREPO~1.TXT", 0).error, DosError::FileNotFound);
    files().SetDiskTransferArea(dta);
    EXPECT_EQ(files().FindFirst("MYREPO~1.TXT", kAllFiles), DosError::FileNotFound);
    EXPECT_EQ(Find("*.*"), std::vector<std::string>{"MYREPO~2.TXT"});
    // Not even a file that takes its very name gets it.
    tree.Write("MYREPO~1.TXT", "impostor");
    tree.Write("my report 2.txt", "new");
    EXPECT_EQ(files().Open("MYREPO~1.TXT", 0).error, DosError::FileNotFound);
    EXPECT_EQ(Find("*.*"),
              (std::vector<std::string>{"MYREPO~2.TXT", "MYREPO~3.TXT", "MYREPO~4.TXT"}));
    EXPECT_EQ(ReadAll("MYREPO~3.TXT"), "impostor");
    EXPECT_EQ(ReadAll("MYREPO~4.TXT"), "new");
    // The file back under its name is its alias's file again.
    tree.Write("my report.txt", "report again");
    EXPECT_EQ(ReadAll("MYREPO~1.TXT"), "report again");
}

// A host that polls during a long service can redraw the screen, a resize
// too, while a folder of many names is read.
TEST(DosListing, ReadingALargeFolderLetsTheHostPoll) {
    struct CountingHost : HeadlessHost {
        void Poll(Machine& m) override {
            ++polls;
            HeadlessHost::Poll(m);
        }
        uint64_t polls = 0;
    };
    testing::TempTree tree;
    for (int i = 0; i < 6000; ++i)
        std::ofstream(tree.Root() / ("long name " + std::to_string(i) + ".txt"));
    CountingHost host;
    Machine pc{MachineConfig{}, host};
    ASSERT_TRUE(pc.Files().SetCurrentHostDirectory(tree.Path()));
    std::array<uint8_t, 43> dta{};
    pc.Files().SetDiskTransferArea(dta);
    const uint64_t before = host.polls;
    ASSERT_EQ(pc.Files().FindFirst("*.*", kAllFiles),
              DosError::None);  // one service, the whole reading
    EXPECT_GE(host.polls - before, 4u);
}

TEST_F(DosFiles, ACurrentDirectoryRemovedWhileRunningIsNotTheRoot) {
    tree.MakeDirectory("going");
    tree.Write("going/a.txt", "a");
    ASSERT_TRUE(files().SetCurrentHostDirectory(tree.Path("going")));
    ASSERT_TRUE(files().GetCurrentDirectory(0).Ok());
    fs::remove_all(tree.Root() / "going");

    EXPECT_EQ(files().GetCurrentDirectory(0).error, DosError::PathNotFound);
    files().SetDiskTransferArea(dta);
    EXPECT_EQ(files().FindFirst("*.*", kAllFiles), DosError::PathNotFound);
    EXPECT_EQ(files().Open("A.TXT", 0).error, DosError::PathNotFound);
    EXPECT_EQ(files().CurrentHostDirectory(), tree.Path("going"));
    // Made again, it is the current directory again.
    tree.MakeDirectory("going");
    EXPECT_TRUE(files().GetCurrentDirectory(0).Ok());
    EXPECT_EQ(Find("*.*"), std::vector<std::string>{});
}

// A process that starts in a directory no path can name: deeper than the
// host's path limit, or removed before the start.
TEST(DosCurrentDirectory, OneThatCannotBeNamedIsNeverTheRoot) {
    testing::TempTree tree;
    std::unique_ptr<HeadlessPc> deep, removed;
    {
        testing::DeepFolder folder(tree.Root(), 5114);
        folder.AtTheBottom([&] {
            std::ofstream("NOTE.TXT") << "deep";
            deep = std::make_unique<HeadlessPc>();
            deep->machine.Files();  // DOS starts here
        });
        EXPECT_EQ(deep->machine.Files().CurrentHostDirectory().size(), folder.Length());
    }
    tree.MakeDirectory("gone");
    testing::DeepFolder(tree.Root() / "gone", 0, 4).AtTheBottom([&] {
        fs::remove(tree.Root() / "gone" / "dddd");
        removed = std::make_unique<HeadlessPc>();
        removed->machine.Files();
    });
    for (HeadlessPc* pc : {deep.get(), removed.get()}) {
        DosFileSystem& dos = pc->machine.Files();
        EXPECT_EQ(dos.GetCurrentDirectory(0).error, DosError::PathNotFound);
        std::array<uint8_t, 43> dta{};
        dos.SetDiskTransferArea(dta);
        EXPECT_EQ(dos.FindFirst("*.*", kAllFiles), DosError::PathNotFound);
        EXPECT_EQ(dos.FindFirst("NOTE.TXT", kAllFiles), DosError::PathNotFound);
        EXPECT_EQ(dos.Open("NOTE.TXT", 0).error, DosError::PathNotFound);
        // A path from the root still leads where it says.
        EXPECT_EQ(dos.ChangeDirectory(dos.DosPathOf(tree.Path())), DosError::None);
        EXPECT_TRUE(dos.GetCurrentDirectory(0).Ok());
    }
}

TEST_F(DosFiles, OnlyRegularFilesAreListedAndOpened) {
    tree.Write("plain.txt", "p");
    tree.MakeDirectory("subdir");
    ASSERT_EQ(::mkfifo(tree.Path("pipe").c_str(), 0600), 0);
    fs::create_symlink("plain.txt", tree.Root() / "link.txt");
    fs::create_symlink("nowhere.txt", tree.Root() / "dangle.txt");
    fs::create_directory_symlink("subdir", tree.Root() / "dirlink");
    EXPECT_EQ(Find("*.*"), (std::vector<std::string>{"link.txt", "plain.txt"}));
    EXPECT_EQ(ReadAll("link.txt"), "p");
    EXPECT_EQ(files().Open("pipe", 0).error, DosError::AccessDenied);  // and it did not block
    EXPECT_EQ(files().Open("subdir", 0).error, DosError::AccessDenied);
    EXPECT_EQ(files().Open("dirlink", 0).error, DosError::AccessDenied);
    EXPECT_EQ(files().Open("dangle.txt", 0).error, DosError::FileNotFound);
}

TEST_F(DosFiles, AttributesComeFromTheHost) {
    tree.Write(".hidden", "h");
    tree.Write("locked.txt", "r");
    tree.Write("open.txt", "w");
    fs::permissions(tree.Root() / "locked.txt", fs::perms::owner_read | fs::perms::group_read);
    // Names come in the case the directory holds them.
    EXPECT_EQ(Find("*.*", 0), (std::vector<std::string>{"locked.txt", "open.txt"}));
    const auto all = Find("*.*", kAllFiles);
    ASSERT_EQ(all, (std::vector<std::string>{"HIDDEN~1", "locked.txt", "open.txt"}));

    files().SetDiskTransferArea(dta);
    ASSERT_EQ(files().FindFirst("*.*", kAllFiles), DosError::None);
    EXPECT_EQ(dta[find_result::kAttribute], file_attribute::kHidden | file_attribute::kArchive);
    ASSERT_EQ(files().FindNext(), DosError::None);
    EXPECT_EQ(dta[find_result::kAttribute], file_attribute::kReadOnly | file_attribute::kArchive);
    EXPECT_EQ(dta[find_result::kFileSize], 1);
    ASSERT_EQ(files().FindNext(), DosError::None);
    EXPECT_EQ(dta[find_result::kAttribute], file_attribute::kArchive);
    EXPECT_EQ(files().FindNext(), DosError::NoMoreFiles);
    // A file without write permission still opens for reading.
    EXPECT_EQ(ReadAll("LOCKED.TXT"), "r");
}

TEST_F(DosFiles, FindFirstErrors) {
    tree.Write("a.txt", "a");
    files().SetDiskTransferArea(dta);
    EXPECT_EQ(files().FindFirst("*.DOC", kAllFiles), DosError::FileNotFound);
    EXPECT_EQ(files().FindFirst("NODIR\\*.*", kAllFiles), DosError::PathNotFound);
    EXPECT_EQ(files().FindFirst("A.TXT\\*.*", kAllFiles), DosError::PathNotFound);
    EXPECT_EQ(files().FindFirst("Q:\\*.*", kAllFiles), DosError::PathNotFound);
    EXPECT_EQ(files().Open("Q:\\A.TXT", 0).error, DosError::PathNotFound);
    EXPECT_EQ(files().Open("NODIR\\A.TXT", 0).error, DosError::PathNotFound);
    EXPECT_EQ(files().Open("B.TXT", 0).error, DosError::FileNotFound);
    EXPECT_EQ(files().Open("A.TXT", 2).error, DosError::AccessDenied);
    EXPECT_EQ(files().GetExtendedError(), DosError::AccessDenied);
}

TEST_F(DosFiles, CurrentDirectoryIsKeptWithAliasesForItsComponents) {
    tree.MakeDirectory("Project Files/docs");
    tree.Write("Project Files/docs/notes.txt", "n");
    const std::string base = files().GetCurrentDirectory(0).value;

    EXPECT_EQ(files().ChangeDirectory("projec~1\\DOCS"), DosError::None);
    EXPECT_EQ(files().GetCurrentDirectory(0).value, base + "\\PROJEC~1\\docs");
    EXPECT_EQ(files().GetCurrentDirectory(3).value, base + "\\PROJEC~1\\docs");
    EXPECT_EQ(files().CurrentHostDirectory(), tree.Path("Project Files/docs"));
    EXPECT_EQ(ReadAll("NOTES.TXT"), "n");
    EXPECT_EQ(files().ChangeDirectory(".."), DosError::None);
    EXPECT_EQ(ReadAll("docs\\notes.txt"), "n");
    EXPECT_EQ(files().ChangeDirectory("\\"), DosError::None);
    EXPECT_EQ(files().GetCurrentDirectory(0).value, "");
    EXPECT_EQ(files().ChangeDirectory("\\.."), DosError::None);  // the root has no parent to go to
    EXPECT_EQ(files().GetCurrentDirectory(0).value, "");
    EXPECT_EQ(files().ChangeDirectory("no such"), DosError::PathNotFound);
    EXPECT_EQ(files().GetCurrentDirectory(4).error, DosError::InvalidDrive);
    EXPECT_EQ(files().GetCurrentDirectory(200).error, DosError::InvalidDrive);
    EXPECT_EQ(files().GetCurrentDrive(), 2);
}

// Drives A: and B: hold no disk: every request asks the critical-error
// handler, and its answer decides.
class NoDiskDrive : public DosFiles {
protected:
    void Answer(uint8_t answer) {
        pc.machine.Vectors().Set(
            InterruptVectors::kCriticalError,
            pc.machine.Vectors().RegisterCriticalErrorHandler([this, answer](uint8_t n) {
                raised.push_back(n);
                extendedDuring = files().GetExtendedError();
                return answer;
            }));
    }
    std::vector<uint8_t> raised;
    DosError extendedDuring = DosError::None;
};

TEST_F(NoDiskDrive, FailGivesError83AfterDriveNotReady) {
    Answer(3);
    EXPECT_EQ(files().Open("A:\\X.TXT", 0).error, DosError::FailOnCriticalError);
    files().SetDiskTransferArea(dta);
    EXPECT_EQ(files().FindFirst("b:*.*", kAllFiles), DosError::FailOnCriticalError);
    EXPECT_EQ(files().GetCurrentDirectory(1).error, DosError::FailOnCriticalError);
    EXPECT_EQ(raised, (std::vector<uint8_t>{2, 2, 2}));
    EXPECT_EQ(extendedDuring,
              DosError{19 + 2});  // drive not ready, as 59h gives it during the handler
}

TEST_F(NoDiskDrive, IgnoreCompletesTheRequestWithNothingFound) {
    Answer(0);
    EXPECT_FALSE(files().Open("A:X.TXT", 0).Ok());
    files().SetDiskTransferArea(dta);
    EXPECT_EQ(files().FindFirst("A:*.*", kAllFiles), DosError::NoMoreFiles);
    const auto dir = files().GetCurrentDirectory(1);
    EXPECT_TRUE(dir.Ok());
    EXPECT_EQ(dir.value, "");
    EXPECT_EQ(raised.size(), 3u);
}

TEST_F(NoDiskDrive, RetryIsBoundedAndAbortEndsTheProgram) {
    Answer(1);
    EXPECT_EQ(files().Open("A:X.TXT", 0).error, DosError::FailOnCriticalError);
    EXPECT_GT(raised.size(), 1u);
    Answer(2);
    EXPECT_THROW(static_cast<void>(files().Open("A:X.TXT", 0)), ProgramExit);
}

TEST_F(NoDiskDrive, AReadFaultIgnoredReadsNothingAndKeepsThePosition) {
    tree.Write("data.txt", "0123456789");
    const uint16_t h = files().Open("DATA.TXT", 0).value;
    std::array<uint8_t, 4> got{};
    Answer(0);
    files().InjectReadFault();
    const auto faulted = files().Read(h, got);
    EXPECT_TRUE(faulted.Ok());
    EXPECT_EQ(faulted.value, 0);
    EXPECT_EQ(raised, std::vector<uint8_t>{static_cast<uint8_t>(CriticalError::ReadFault)});
    EXPECT_EQ(files().MoveFilePointer(h, 1, 0).value, 0);
    Answer(1);  // retry: the second attempt reads
    files().InjectReadFault();
    EXPECT_EQ(files().Read(h, got).value, 4);
    EXPECT_EQ(std::string(got.begin(), got.end()), "0123");
}

TEST_F(DosFiles, HandlesRunOutAtTwentyAndBadOnesAreRefused) {
    tree.Write("f.txt", "x");
    std::vector<uint16_t> open;
    for (;;) {
        const auto h = files().Open("F.TXT", 0);
        if (!h.Ok()) {
            EXPECT_EQ(h.error, DosError::TooManyOpenFiles);
            break;
        }
        open.push_back(h.value);
    }
    EXPECT_EQ(open.size(), 15u);  // handles 5 to 19; 0 to 4 are the standard devices
    EXPECT_EQ(open.front(), 5);
    for (uint16_t h : open)
        EXPECT_EQ(files().Close(h), DosError::None);
    EXPECT_EQ(files().Close(open.front()), DosError::InvalidHandle);
    std::array<uint8_t, 1> byte{};
    EXPECT_EQ(files().Read(0xFFFF, byte).error, DosError::InvalidHandle);
    EXPECT_EQ(files().MoveFilePointer(7, 0, 0).error, DosError::InvalidHandle);
}

TEST_F(DosFiles, PositionsAreSixtyFourBit) {
    const uint64_t far = (uint64_t{1} << 32) + 17;  // past what 32 bits can hold
    {
        std::ofstream out(tree.Path("big.bin"), std::ios::binary);
        out.seekp(static_cast<std::streamoff>(far));
        out << "FAR";
    }
    const uint16_t h = files().Open("BIG.BIN", 0).value;
    EXPECT_EQ(files().MoveFilePointer(h, 2, 0).value, static_cast<int64_t>(far + 3));
    EXPECT_EQ(files().MoveFilePointer(h, 0, static_cast<int64_t>(far)).value,
              static_cast<int64_t>(far));
    std::array<uint8_t, 8> got{};
    EXPECT_EQ(files().Read(h, got).value, 3);
    EXPECT_EQ(std::string(got.begin(), got.begin() + 3), "FAR");
    EXPECT_EQ(files().MoveFilePointer(h, 1, -static_cast<int64_t>(far) - 4).error,
              DosError::NegativeSeek);
    EXPECT_EQ(files().MoveFilePointer(h, 3, 0).error, DosError::InvalidFunction);
    files().SetDiskTransferArea(dta);
    ASSERT_EQ(files().FindFirst("BIG.BIN", kAllFiles), DosError::None);
    EXPECT_EQ(dta[find_result::kFileSize], 0xFF);  // more than the find result can say
}

// The read buffer: reading a line and stepping back costs the host nothing,
// but bytes that left the file are never given.
class ReadBuffer : public DosFiles {
protected:
    void SetUp() override {
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        tree.Write("lines.txt", text);
        handle = files().Open("LINES.TXT", 0).value;
    }
    std::string ReadAt(int64_t at, size_t n) {
        static_cast<void>(files().MoveFilePointer(handle, 0, at));
        std::vector<uint8_t> into(n);
        const auto got = files().Read(handle, into);
        return got.Ok() ? std::string(into.begin(), into.begin() + got.value) : "error";
    }
    uint16_t handle = 0;
};

TEST_F(ReadBuffer, ReadAndStepBackCostNoHostCall) {
    EXPECT_EQ(ReadAt(0, 10), "line 0\r\nli");
    const uint64_t calls = files().HostCalls();
    for (int i = 0; i < 100; ++i) {
        std::array<uint8_t, 82> piece{};
        ASSERT_EQ(files().Read(handle, piece).value, 82);
        // Each round goes on by 82 - 70 = 12 bytes, so from offset 10 the last read ends at 10 +
        // 99 * 12 + 82 = 1280. All of that has to be in the buffer the first read filled.
        ASSERT_TRUE(files().MoveFilePointer(handle, 1, -70).Ok());
    }
    EXPECT_EQ(files().HostCalls(), calls);
    EXPECT_EQ(ReadAt(8, 6), "line 1");
}

TEST_F(ReadBuffer, AFileThatShrankGivesItsEndNotOldBytes) {
    EXPECT_EQ(ReadAt(0, 8), "line 0\r\n");
    // Cuts the file after its second line while the buffer still holds later ones.
    fs::resize_file(tree.Root() / "lines.txt", 16);
    pc.machine.PollHost();  // the program waited: the next read checks the file
    EXPECT_EQ(ReadAt(8, 82), "line 1\r\n");
    EXPECT_EQ(ReadAt(16, 82), "");
    EXPECT_EQ(ReadAt(100, 82), "");
    EXPECT_EQ(files().MoveFilePointer(handle, 2, 0).value, 16);
}

// Reads of many kilobytes go past the buffer: each gives the file's bytes
// as the file is now, the position moves on by the count, and small reads
// around them are still served right.
TEST_F(ReadBuffer, LargeReadsGiveTheFilesBytesAsTheyAreNow) {
    std::string text;
    for (int i = 0; text.size() < 200'000; ++i)
        text += "row " + std::to_string(i) + "\r\n";
    tree.Write("big.txt", text);
    const uint16_t h = files().Open("BIG.TXT", 0).value;
    const auto read = [&](size_t n) {
        std::vector<uint8_t> into(n);
        const auto got = files().Read(h, into);
        return got.Ok() ? std::string(into.begin(), into.begin() + got.value) : "error";
    };
    EXPECT_EQ(read(10), text.substr(0, 10));
    // 65535 is the largest count a 16-bit DOS read can ask for. It moves the position from 10 to
    // 65545, where the next read goes on.
    EXPECT_EQ(read(65535), text.substr(10, 65535));  // starts in the buffer, ends past it
    EXPECT_EQ(read(40000), text.substr(65545, 40000));
    EXPECT_EQ(read(7), text.substr(105545, 7));
    EXPECT_EQ(files().MoveFilePointer(h, 0, 20).value, 20);
    EXPECT_EQ(read(50000), text.substr(20, 50000));
    EXPECT_EQ(read(3), text.substr(50020, 3));
    // Without a wait in between: a large read asks the file itself.
    fs::resize_file(tree.Root() / "big.txt", 150'000);
    EXPECT_EQ(files().MoveFilePointer(h, 0, 120'000).value, 120'000);
    // Only 30000 bytes remain after 120000 in the shortened file, so the read comes back short and
    // the position stops at the new end.
    EXPECT_EQ(read(65535), text.substr(120'000, 30'000));
    EXPECT_EQ(files().MoveFilePointer(h, 1, 0).value, 150'000);
    EXPECT_EQ(read(65535), "");
}

TEST_F(ReadBuffer, ASizeAskedForChecksTheBufferAtOnce) {
    EXPECT_EQ(ReadAt(0, 8), "line 0\r\n");
    fs::resize_file(tree.Root() / "lines.txt", 8);
    // Moving from the end needs the file's size, so the host is asked without a PollHost, and the
    // buffer must then drop the bytes that are gone.
    EXPECT_EQ(files().MoveFilePointer(handle, 2, 0).value, 8);
    EXPECT_EQ(ReadAt(0, 82), "line 0\r\n");
}

TEST_F(ReadBuffer, AFileRewrittenInPlaceIsReadAgain) {
    EXPECT_EQ(ReadAt(0, 6), "line 0");
    {
        // Opened for both input and output, the file is not truncated. Its size stays the same, so
        // only the modification time can show that the buffer is stale.
        std::fstream out(tree.Path("lines.txt"), std::ios::binary | std::ios::in | std::ios::out);
        out << "LINE 0";
    }
    // Make sure the modification time moves even on a coarse clock.
    const auto later = fs::last_write_time(tree.Root() / "lines.txt") + std::chrono::seconds(2);
    fs::last_write_time(tree.Root() / "lines.txt", later);
    pc.machine.PollHost();
    EXPECT_EQ(ReadAt(0, 6), "LINE 0");
}

TEST_F(ReadBuffer, ReadingPastTheBufferedBytesAsksTheHost) {
    fs::resize_file(tree.Root() / "lines.txt", 8);
    pc.machine.PollHost();
    EXPECT_EQ(ReadAt(0, 82), "line 0\r\n");
    {
        std::ofstream out(tree.Path("lines.txt"), std::ios::binary | std::ios::app);
        out << "more";
    }
    // The buffer ended at offset 8 with the old file, so this read has to go to the host and finds
    // the new bytes.
    EXPECT_EQ(ReadAt(8, 82), "more");  // no wait needed: the bytes were not buffered
}

TEST_F(ReadBuffer, AFileDeletedWhileOpenStillReadsToItsEnd) {
    fs::remove(tree.Root() / "lines.txt");
    pc.machine.PollHost();
    EXPECT_EQ(ReadAt(0, 8), "line 0\r\n");
    EXPECT_EQ(files().Close(handle), DosError::None);
}

}  // namespace
}  // namespace orvante
