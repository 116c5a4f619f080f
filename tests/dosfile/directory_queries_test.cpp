/*
 * Checks the lookups by name and wildcard: whether a file exists, how many match, which names they
 * have, and the current drive and directory. A temporary host folder becomes the machine's current
 * directory, and its files are seen as DOS would show them, with case ignored and aliases such as
 * AVERYL~1.TXT for names that do not fit 8.3. An answer needs the error code beside it, since 0
 * matches can mean an empty result or a failed search. The later tests pass the same names on to
 * opening and reading a file, and count past 16 bits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dosfile/directory_queries.h"
#include "dosfile/line_reader.h"
#include "dosfile/toolkit_error.h"
#include "headless/headless_host.h"
#include "numbered_files.h"
#include "platform/dos_file_system.h"
#include "temp_tree.h"

namespace orvante {
namespace {

using testing::TempTree;

// Seven files and two directories, chosen to cover a hidden dot-file, a read-only file, a long
// name and two names differing only in case. The expected counts rest on this list, so a file
// added here changes them. Notes.Txt is a second file only on a host file system that tells upper
// case from lower.
class DirectoryQueries : public ::testing::Test {
protected:
    DirectoryQueries() {
        tree.Write("README.TXT", "r");
        tree.Write("notes.txt", "n");
        tree.Write("MAKEFILE", "m");
        tree.Write(".profile", "hidden");
        tree.Write("a very long name.txt", "long");
        tree.Write("Notes.Txt", "differs only in case");
        tree.Write("locked.doc", "read-only");
        std::filesystem::permissions(tree.Root() / "locked.doc",
                                     std::filesystem::perms::owner_read);
        tree.MakeDirectory("SUBDIR");
        tree.MakeDirectory("Sub Folder");
        EXPECT_TRUE(pc.machine.Files().SetCurrentHostDirectory(tree.Path()));
    }
    int16_t Code() { return static_cast<int16_t>(DosErrorCode(pc.machine)); }
    std::vector<std::string> Names(const std::string& pattern, size_t elements,
                                   size_t length = 12) {
        // Element 0 carries the pattern in and the names come back from element 1 on, so the array
        // is one longer than the names wanted and the pattern is dropped at the end. An element
        // that was not written still shows as blanks.
        std::vector<std::string> names(elements + 1, std::string(length, ' '));
        names[0] = pattern;
        ReadFileNames(pc.machine, names);
        names.erase(names.begin());
        return names;
    }

    TempTree tree;
    HeadlessPc pc;
};

TEST_F(DirectoryQueries, FileExists) {
    struct Case {
        std::string pattern;
        int16_t result;
        int16_t code;
    };
    // Code 76 is for a directory that is not there: NODIR\*.* gives it, while SUBDIR\*.* is an
    // empty but valid search and leaves 0. Code 64 refuses the pattern itself, at 0 characters or
    // at 79, one over the longest accepted.
    for (const Case& c : std::vector<Case>{
             {"README.TXT", -1, 0},
             {"readme.txt", -1, 0},
             {"*.TXT", -1, 0},
             {"M?KEFILE", -1, 0},
             {".profile", -1, 0},              // hidden files are found
             {"PROFIL~1", -1, 0},              // and reached through their alias
             {"A VERY LONG NAME.TXT", -1, 0},  // a long host name typed out
             {"AVERYL~1.TXT", -1, 0},
             {"LOCKED.DOC", -1, 0},
             {"SUBDIR", 0, 0},  // directories are not searched for
             {"SUBFOL~1", 0, 0},
             {"NOTHING.*", 0, 0},
             {"NODIR\\*.*", 0, 76},
             {"SUBDIR\\*.*", 0, 0},
             {std::string(79, '?'), 0, 64},
             {"", 0, 64},
         }) {
        EXPECT_EQ(FileExists(pc.machine, c.pattern), c.result) << c.pattern;
        EXPECT_EQ(Code(), c.code) << c.pattern;
    }
}

TEST_F(DirectoryQueries, CountAndListInNameOrder) {
    EXPECT_EQ(CountFiles(pc.machine, "*.*"), 7);
    EXPECT_EQ(Code(), 0);
    // The name that differs from another only in case comes through an alias.
    ASSERT_EQ(Names("*.*", 7), (std::vector<std::string>{
                                   "AVERYL~1.TXT", "locked.doc  ", "MAKEFILE    ", "Notes.Txt   ",
                                   "NOTES~1.TXT ", "PROFIL~1    ", "README.TXT  "}));
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(CountFiles(pc.machine, "*"), 2);  // MAKEFILE and the dot-file's alias
    EXPECT_EQ(CountFiles(pc.machine, "*.TXT"), 4);
    EXPECT_EQ(CountFiles(pc.machine, "*.NONE"), 0);
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(CountFiles(pc.machine, "NODIR\\*.*"), 0);
    EXPECT_EQ(Code(), 76);
    EXPECT_EQ(CountFiles(pc.machine, std::string(79, '*')), 0);
    EXPECT_EQ(Code(), 64);
}

TEST_F(DirectoryQueries, EveryListedNameLeadsBackToItsFile) {
    for (const std::string& padded : Names("*.*", 7)) {
        // Listed names hold no inner blanks, so the first blank starts the padding. AVERYL~1.TXT
        // fills all 12 characters: find gives npos and substr keeps the whole name.
        const std::string name = padded.substr(0, padded.find(' '));
        EXPECT_EQ(FileExists(pc.machine, name), -1) << name;
        EXPECT_EQ(CountFiles(pc.machine, name), 1) << name;
    }
}

TEST_F(DirectoryQueries, ReadFileNamesFillsElementsOverTheirOwnBytes) {
    EXPECT_EQ(Names("README.TXT", 1), std::vector<std::string>{"README.TXT  "});
    EXPECT_EQ(Names("README.TXT", 1, 15), std::vector<std::string>{"README.TXT     "});

    // An element under 12 characters ends the search, the names before it kept.
    std::vector<std::string> names{"*.TXT", std::string(12, '.'), std::string(11, '.'),
                                   std::string(12, '.')};
    // Four files match, but element 2 has 11 characters: element 1 is filled, 2 is left alone, and
    // 3 is not tried although it is long enough. The dots make an unwritten element visible, where
    // blanks could pass for padding.
    ReadFileNames(pc.machine, names);
    EXPECT_EQ(Code(), 83);
    EXPECT_EQ(names[1], "AVERYL~1.TXT");
    EXPECT_EQ(names[2], std::string(11, '.'));
    EXPECT_EQ(names[3], std::string(12, '.'));

    // Nothing matching: code 53 and nothing written.
    EXPECT_EQ(Names("*.NONE", 2, 12),
              (std::vector<std::string>{std::string(12, ' '), std::string(12, ' ')}));
    EXPECT_EQ(Code(), 53);

    // More files than elements: the array's end is never passed.
    EXPECT_EQ(Names("*.TXT", 2), (std::vector<std::string>{"AVERYL~1.TXT", "Notes.Txt   "}));
    // Running out of elements is not an error: two of four names are returned and the code stays
    // 0, so a caller who needs them all has to size the array from CountFiles.
    EXPECT_EQ(Code(), 0);

    for (size_t length : {size_t{12}, size_t{20}}) {
        std::vector<std::string> bad{std::string(79, 'X'), std::string(length, '-')};
        ReadFileNames(pc.machine, bad);
        EXPECT_EQ(Code(), 64);
        EXPECT_EQ(bad[1], std::string(length, '-'));
    }
}

TEST_F(DirectoryQueries, PathsFromTheRootAndOtherDirectories) {
    tree.Write("SUBDIR/inner.txt", "i");
    tree.Write("Sub Folder/deeper.txt", "d");
    const std::string here = pc.machine.Files().DosPathOf(tree.Path());
    ASSERT_LE(here.size() + 12, 78u) << "the temporary folder is too deep for a DOS path";
    EXPECT_EQ(FileExists(pc.machine, here + "\\README.TXT"), -1);
    // Without its first two characters, C:, the path still starts at the root; further down,
    // substr(3) takes off the backslash as well, and that form resolves only because the root is
    // then the current directory.
    EXPECT_EQ(FileExists(pc.machine, here.substr(2) + "\\SUBDIR\\INNER.TXT"), -1);
    EXPECT_EQ(CountFiles(pc.machine, "subdir/*.*"), 1);
    EXPECT_EQ(CountFiles(pc.machine, "subfol~1\\*.*"), 1);  // a directory with an alias
    EXPECT_EQ(Names("SUBDIR\\*.*", 1), std::vector<std::string>{"inner.txt   "});

    ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory("/"));
    EXPECT_EQ(CurrentDirectory(pc.machine, ""), "\\");
    EXPECT_EQ(FileExists(pc.machine, here.substr(3) + "\\MAKEFILE"), -1);  // relative to the root
    EXPECT_EQ(Code(), 0);
}

TEST_F(DirectoryQueries, CurrentDriveAndDirectory) {
    const std::string here = CurrentDirectory(pc.machine, "");
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ("C:" + here, pc.machine.Files().DosPathOf(tree.Path()));
    EXPECT_EQ(CurrentDirectory(pc.machine, "c"), here);
    EXPECT_EQ(CurrentDirectory(pc.machine, "C:\\ignored"), here);

    // The long host name comes back as its alias, so the path stays valid DOS text.
    ASSERT_EQ(pc.machine.Files().ChangeDirectory("SUBFOL~1"), DosError::None);
    EXPECT_EQ(CurrentDirectory(pc.machine, ""), here + "\\SUBFOL~1");

    for (const char* none : {"Z", "d", "1"}) {
        EXPECT_EQ(CurrentDirectory(pc.machine, none), "") << none;
        EXPECT_EQ(Code(), 77) << none;
    }
    // 67 is the character code of C.
    EXPECT_EQ(CurrentDrive(pc.machine), 67);
    EXPECT_EQ(Code(), 0);
}

// Every service takes a name the same way: a name that one of them finds,
// the others find too, and the same file.
TEST(DirectoryQueriesNameRule, EveryServiceAgreesOnEveryName) {
    TempTree tree;
    HeadlessPc pc;
    // Each file holds its own name as text, so the line read back below tells which file was
    // opened, even through a link or an alias.
    for (const char* name : {"README.TXT", "LONGFILE.TXT", "my report.txt", "résumé.txt"})
        tree.Write(name, name);
    tree.MakeDirectory("SUBDIR");
    std::filesystem::create_symlink("nowhere.txt", tree.Root() / "dangle.txt");
    std::filesystem::create_symlink("README.TXT", tree.Root() / "link.txt");
    ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(tree.Path()));

    struct Case {
        std::string name;
        std::string file;  // the host file it names; "" for none
    };
    const Case cases[] = {
        {"README.TXT", "README.TXT"},
        {"README.TXT   ", "README.TXT"},  // blanks at the end do not count
        {"readme.txt", "README.TXT"},
        {"LONGFILENAME.TXT", "LONGFILE.TXT"},  // cut to eight, as DOS cuts it
        {"LONGFILE.TXTS", "LONGFILE.TXT"},
        {"my report.txt", "my report.txt"},
        {"MY REPORT.TXT", "my report.txt"},
        {"MYREPO~1.TXT", "my report.txt"},
        {"myrepo~1.txt  ", "my report.txt"},
        {"r\x82sum\x82.txt", "résumé.txt"},
        {"R\x82SUM\x82.TXT ", "résumé.txt"},
        {"résumé.txt", ""},  // UTF-8 bytes are not the PC's text
        {"link.txt", "README.TXT"},
        {"dangle.txt", ""},
        {"SUBDIR", ""},
        {"MYREPO~2.TXT", ""},
        {"NOTHING.TXT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        // One column drives all four services: a file named there means FileExists -1, a count of
        // 1, a filled element and a handle; an empty one means 0, 0, blanks and -1.
        const bool found = !c.file.empty();
        EXPECT_EQ(FileExists(pc.machine, c.name), found ? -1 : 0);
        EXPECT_EQ(CountFiles(pc.machine, c.name), found ? 1 : 0);
        std::vector<std::string> names{c.name, std::string(12, ' ')};
        ReadFileNames(pc.machine, names);
        EXPECT_EQ(names[1] != std::string(12, ' '), found) << names[1];

        int16_t handle = 0;
        OpenFile(pc.machine, c.name, handle);
        EXPECT_EQ(handle != -1, found);
        if (handle == -1) continue;
        std::string buffer(80, ' ');
        EXPECT_EQ(ReadLine(pc.machine, handle, buffer), c.file);
        CloseFile(pc.machine, handle);
        // The name the list gives opens the same file.
        const std::string listed = names[1].substr(0, names[1].find(' '));
        OpenFile(pc.machine, listed, handle);
        ASSERT_NE(handle, -1) << listed;
        EXPECT_EQ(ReadLine(pc.machine, handle, buffer), c.file);
        CloseFile(pc.machine, handle);
    }
}

// Counts go past 16 bits, and every name is read into the array.
TEST(DirectoryQueriesOfLargeFolders, CountAndNamesOfTensOfThousandsOfFiles) {
    TempTree tree;
    HeadlessPc pc;
    ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(tree.Path()));
    int made = 0;
    // Files pile up from round to round: made + 1 to count adds only the missing ones, so the
    // counts must rise. 40,000 is past a signed 16-bit integer, 65,535 and 65,536 sit on either
    // side of the unsigned limit, and 70,000 would wrap to 4,464.
    for (const int count : {40'000, 65'535, 65'536, 70'000}) {
        SCOPED_TRACE(count);
        testing::MakeNumberedFiles(tree.Root(), made + 1, count);
        made = count;
        EXPECT_EQ(CountFiles(pc.machine, "*.*"), count);
        EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{0});
        std::vector<std::string> names(static_cast<size_t>(count) + 1, std::string(12, ' '));
        names[0] = "*.*";
        ReadFileNames(pc.machine, names);
        EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{0});
        EXPECT_EQ(names[1], testing::NumberedName(1));
        EXPECT_EQ(names[static_cast<size_t>(count)], testing::NumberedName(count));
    }
}

}  // namespace
}  // namespace orvante
