// Starting on a file named on the command line must look exactly like the
// long way round: the splash, "Select File Name" on the file's folder, the
// file picked, "View File On Screen". The viewer and the menu after it are
// compared cell for cell, and the current file's names with the list's.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../viewer/viewer_test_support.h"
#include "command_line/file_argument.h"
#include "platform/program_exit.h"
#include "platform/scan_codes.h"
#include "shell/shell_state.h"
#include "shell/start_up.h"
#include "viewer/opening_place.h"
#include "viewer/quit_at_end.h"

namespace orvante::testing {
namespace {

const std::string kViewingTitle = "{Esc = Exit}            ORVANTE(c) VIEWING SCREEN";
constexpr Keystroke kSpace{' ', scan::kSpace};

bool IsViewer(const Cells& c) {
    return RowFrom(c, 1).substr(3, kViewingTitle.size()) == kViewingTitle;
}
bool IsMenu(const Cells& c) {
    return RowFrom(c, 5).substr(22, 22) == "       ORVANTE(c) MENU";
}

// What one run showed: the screen as each key was pressed, and the shell's
// current file at the end.
struct Played {
    std::vector<Cells> shots;
    std::string path, name;

    // The first shot that holds, after the shot at `after` (-1: from the start).
    std::optional<size_t> Find(const std::function<bool(const Cells&)>& is, int after = -1) const {
        for (size_t i = static_cast<size_t>(after + 1); i < shots.size(); ++i) {
            if (is(shots[i])) return i;
        }
        return std::nullopt;
    }
};

class StartUpWithFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("notes.txt", NumberedLines(40));
        dir.MakeDirectory("sub");
    }

    // Runs the program to "Exit To DOS" with the keys, one at a time as a
    // user types them, with the folder as the current directory.
    Played Play(const std::function<void(Machine&)>& start, std::initializer_list<Keystroke> keys) {
        SnapshotPc pc;
        EXPECT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
        for (Keystroke key : keys)
            pc.host.Key(key);
        for (Keystroke key : {keys::Down, keys::Down, keys::Down, keys::Enter, kSpace})
            pc.host.Key(key);
        try {
            start(pc.machine);
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.code, 0);
        }
        return {pc.host.shots, Shell(pc.machine).CurrentPath, Shell(pc.machine).CurrentFileName};
    }

    TempFolder dir;
};

TEST_F(StartUpWithFileTest, ShowsTheViewerAndTheMenuExactlyAsChoosingTheFileWould) {
    // The long way: past the splash, the default folder accepted, the only
    // file picked, then viewed; one page down, and back to the menu.
    const Played chosen =
        Play([](Machine& pc) { StartUp(pc); }, {kSpace, keys::Enter, keys::Enter, keys::Enter,
                                                keys::Down, keys::Enter, keys::PgDn, keys::Escape});
    // The short way, from another folder, by a path that goes round.
    const FileArgument file = CheckFileArgument(dir.Path("sub/../notes.txt"));
    ASSERT_TRUE(file.file) << file.error;
    const Played started = Play(
        [&](Machine& pc) {
            const DosFileNames names = DosNamesOf(pc.Files(), *file.file);
            StartUpWithFile(pc, names.path, names.name);
        },
        {keys::PgDn, keys::Escape});

    EXPECT_EQ(started.path, chosen.path);
    EXPECT_EQ(started.name, chosen.name);
    EXPECT_EQ(started.name.size(), 12u);

    // No splash: the first screen seen is the viewer.
    ASSERT_FALSE(started.shots.empty());
    EXPECT_TRUE(IsViewer(started.shots[0])) << RowFrom(started.shots[0], 1);
    const auto chosenViewer = chosen.Find(IsViewer);
    ASSERT_TRUE(chosenViewer);
    EXPECT_EQ(FirstDifference(started.shots[0], chosen.shots[*chosenViewer]), "");
    // A page on, as the viewer answers PgDn.
    ASSERT_GE(started.shots.size(), 2u);
    ASSERT_LT(*chosenViewer + 1, chosen.shots.size());
    EXPECT_EQ(RowFrom(started.shots[1], 4).substr(2, 7), "Line 19");
    EXPECT_EQ(FirstDifference(started.shots[1], chosen.shots[*chosenViewer + 1]), "");

    // The menu after Escape.
    const auto startedMenu = started.Find(IsMenu, 1);
    const auto chosenMenu = chosen.Find(IsMenu, static_cast<int>(*chosenViewer + 1));
    ASSERT_TRUE(startedMenu);
    ASSERT_TRUE(chosenMenu);
    EXPECT_EQ(FirstDifference(started.shots[*startedMenu], chosen.shots[*chosenMenu]), "");
}

// +G and +NUMBER: the first window opens where End or that line puts it,
// its cells and thumbs as those keys leave them; once only, so that View
// from the menu shows the file from its first line.
TEST_F(StartUpWithFileTest, AStartPlaceOpensTheFirstWindowThereAndOnlyThatOne) {
    const FileArgument file = CheckFileArgument(dir.Path("notes.txt"));
    ASSERT_TRUE(file.file) << file.error;
    const auto startAt = [&](OpeningPlace place) {
        return [&, place](Machine& pc) {
            const DosFileNames names = DosNamesOf(pc.Files(), *file.file);
            Shell(pc).StartPlace = place;
            StartUpWithFile(pc, names.path, names.name);
        };
    };
    using Kind = OpeningPlace::Kind;
    // The described keys' windows, from a start at the first line.
    const Played ended = Play(startAt({}), {keys::End, keys::Escape});
    const Played moved =
        Play(startAt({}), {keys::Down, keys::Down, keys::Down, keys::Down, keys::Escape});
    ASSERT_GE(ended.shots.size(), 2u);
    ASSERT_GE(moved.shots.size(), 5u);
    const Cells& atEnd = ended.shots[1];
    const Cells& atLine5 = moved.shots[4];
    ASSERT_EQ(RowFrom(atEnd, 4).substr(2, 7), "Line 23");
    ASSERT_EQ(RowFrom(atLine5, 4).substr(2, 7), "Line 5 ");
    struct Case {
        const char* what;
        OpeningPlace place;
        const Cells& shows;
    };
    const Case cases[] = {
        {"+G", {Kind::End}, atEnd},
        {"+5", {Kind::Line, 5}, atLine5},
        {"a line past the last page", {Kind::Line, 39}, atEnd},
        {"a line past the end", {Kind::Line, 1'000'000}, atEnd},
    };
    for (const Case& c : cases) {
        // Escape, then View File On Screen from the menu.
        const Played started = Play(
            startAt(c.place), {keys::Escape, keys::Home, keys::Down, keys::Enter, keys::Escape});
        ASSERT_GE(started.shots.size(), 4u) << c.what;
        EXPECT_EQ(FirstDifference(started.shots[0], c.shows), "") << c.what;
        const auto viewedAgain = started.Find(IsViewer, 1);
        ASSERT_TRUE(viewedAgain) << c.what;
        EXPECT_EQ(RowFrom(started.shots[*viewedAgain], 4).substr(2, 7), "Line 1 ") << c.what;
    }
}

// -E ends the program with the key that brings the end into view, -e with
// the forward key after it; other keys, and the keys before, leave it on.
TEST_F(StartUpWithFileTest, QuitAtEndEndsTheProgramWithTheKeyThatMovesToOrPastTheEnd) {
    const FileArgument file = CheckFileArgument(dir.Path("notes.txt"));
    ASSERT_TRUE(file.file) << file.error;
    struct Case {
        const char* what;
        QuitAtEnd when;
        std::vector<Keystroke> keys;
        size_t keysRead;  // the key that ends it is the last one read
    };
    const Keystroke esc = keys::Escape;
    const Case cases[] = {
        {"-E, the second page down shows the end",
         QuitAtEnd::FirstTime,
         {keys::PgDn, keys::PgDn, keys::PgDn, esc},
         2},
        {"-E, space as PgDn", QuitAtEnd::FirstTime, {kSpace, kSpace, kSpace, esc}, 2},
        {"-E, End", QuitAtEnd::FirstTime, {keys::End, esc}, 1},
        {"-E, keys that go back or sideways",
         QuitAtEnd::FirstTime,
         {keys::PgUp, keys::Up, keys::Right, keys::Home, esc},
         0},
        {"-e, a page down past the end",
         QuitAtEnd::SecondTime,
         {keys::PgDn, keys::PgDn, keys::PgDn, esc},
         3},
        {"-e, Up between: the end comes into view again first",
         QuitAtEnd::SecondTime,
         {keys::End, keys::Up, keys::PgDn, keys::Down, esc},
         4},
        {"neither", QuitAtEnd::Never, {keys::End, keys::PgDn, keys::Down, esc}, 0},
    };
    for (const Case& c : cases) {
        SnapshotPc pc;
        ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
        for (Keystroke key : c.keys)
            pc.host.Key(key);
        // To the menu's Exit To DOS when it is still on.
        for (Keystroke key : {keys::Down, keys::Down, keys::Down, keys::Enter, kSpace})
            pc.host.Key(key);
        std::optional<int> code;
        try {
            const DosFileNames names = DosNamesOf(pc.machine.Files(), *file.file);
            Shell(pc.machine).QuitAtTextEnd = c.when;
            StartUpWithFile(pc.machine, names.path, names.name);
        } catch (const ProgramExit& exit) {
            code = exit.code;
        }
        EXPECT_EQ(code, 0) << c.what;
        const bool menuSeen = std::any_of(pc.host.shots.begin(), pc.host.shots.end(), IsMenu);
        if (c.keysRead == 0) {
            EXPECT_TRUE(menuSeen) << c.what << ": it ended in the viewer";
        } else {
            EXPECT_FALSE(menuSeen) << c.what;
            EXPECT_EQ(pc.host.shots.size(), c.keysRead) << c.what;
        }
    }
}

// The names as the file list has them: the alias of a long name, blank
// padded to 12; the folder as the list's default path, root included.
TEST(DosNamesOf, GivesTheFileListsNames) {
    TempFolder dir;
    dir.MakeDirectory("Long Folder Name");
    dir.Write("Long Folder Name/a long file name.text", "x");
    dir.Write("A.B", "x");
    SnapshotPc pc;
    const std::string folder = pc.machine.Files().DosPathOf(dir.Path());
    struct Case {
        HostFile file;
        DosFileNames names;
    };
    const Case cases[] = {
        {{dir.Path(), "A.B"}, {folder + "\\", "A.B"}},
        {{dir.Path("Long Folder Name"), "a long file name.text"},
         {folder + "\\LONGFO~1\\", "ALONGF~1.TEX"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.name);
        const DosFileNames names = DosNamesOf(pc.machine.Files(), c.file);
        EXPECT_EQ(names.path, c.names.path);
        EXPECT_EQ(names.name, c.names.name);
    }
    // In the root the list's default path has two backslashes.
    EXPECT_EQ(DosNamesOf(pc.machine.Files(), {"/", "etc"}).path, "C:\\\\");
}

TEST_F(StartUpWithFileTest, AShortNameIsPaddedAsTheFileListHoldsIt) {
    dir.Write("A.B", "short\r\n");
    const Played started = Play(
        [&](Machine& pc) { StartUpWithFile(pc, pc.Files().DosPathOf(dir.Path()) + "\\", "A.B"); },
        {keys::Escape});
    EXPECT_EQ(started.name, "A.B         ");
    ASSERT_FALSE(started.shots.empty());
    EXPECT_EQ(RowFrom(started.shots[0], 4).substr(2, 5), "short");
}

}  // namespace
}  // namespace orvante::testing
