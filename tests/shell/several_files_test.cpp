// A pager start on several files: :n and :p go from one to the next, each
// shown from its first line the first time and from where it was left
// after, with "file 2 of 3" in the bottom border for a moment; nothing goes
// past either end; the menu's current file is the one shown.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "../viewer/viewer_test_support.h"
#include "platform/program_exit.h"
#include "shell/shell_state.h"
#include "shell/start_up.h"

namespace orvante::testing {
namespace {

Keystroke Typed(char c) {
    return {static_cast<uint8_t>(c), 0};
}

// Lines "A 1" to "A 40" and the like.
std::string LinesOf(char file) {
    std::string text;
    for (int k = 1; k <= 40; ++k)
        text += std::string(1, file) + " " + std::to_string(k) + "\n";
    return text;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The window's top row, trailing blanks removed.
std::string TopRow(const Cells& c) {
    std::string row = RowFrom(c, 4).substr(2, 76);
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

// The note over the bottom border, without its brackets; empty for none.
std::string Note(const Cells& c) {
    const std::string row = RowFrom(c, 22);
    const size_t open = row.find("[ ");
    if (open == std::string::npos) return {};
    return row.substr(open + 2, row.find(" ]", open) - open - 2);
}

std::string Title(const Cells& c) {
    const std::string row = RowFrom(c, 3);
    const size_t open = row.find("[ C:");
    return open == std::string::npos ? "" : row.substr(open + 2, row.find(" ]", open) - open - 2);
}

TEST(SeveralFiles, NextAndPreviousGoThroughTheFilesWhereEachWasLeft) {
    TempFolder dir;
    for (char f : {'A', 'B', 'C'})
        dir.Write(std::string(1, f) + ".TXT", LinesOf(f));
    SnapshotPc pc;
    ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
    const std::string folder = pc.machine.Files().DosPathOf(dir.Path()) + "\\";
    Shell(pc.machine).Files = {{folder, "A.TXT"}, {folder, "B.TXT"}, {folder, "C.TXT"}};

    const std::vector<Keystroke> keys = {
        keys::PgDn,                 // A from line 19
        Typed(':'),   Typed('n'),   // B
        Typed('j'),                 // B from line 2
        Typed(':'),   Typed('n'),   // C
        Typed(':'),   Typed('n'),   // no next file
        Typed(':'),   Typed('p'),   // B where it was left
        Typed(':'),   Typed('p'),   // A where it was left
        Typed(':'),   Typed('p'),   // no previous file
        keys::Escape,               // the menu, A current
        keys::Down,   keys::Enter,  // "View File On Screen"
        Typed(':'),   Typed('n'),   // B where it was left
        Typed('q'),
    };
    for (const Keystroke k : keys)
        pc.host.Key(k);
    try {
        StartUpWithFile(pc.machine, folder, "A.TXT");
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    const std::vector<Cells>& shots = pc.host.shots;  // as each key was pressed
    ASSERT_EQ(shots.size(), keys.size());
    struct Seen {
        size_t shot;
        std::string file, top, note;
    };
    const Seen seen[] = {
        {0, "A.TXT", "A 1", ""},
        {2, "A.TXT", "A 19", ":"},
        {3, "B.TXT", "B 1", "file 2 of 3"},
        {4, "B.TXT", "B 2", "file 2 of 3"},
        {6, "C.TXT", "C 1", "file 3 of 3"},
        {8, "C.TXT", "C 1", "No next file"},
        {10, "B.TXT", "B 2", "file 2 of 3"},
        {12, "A.TXT", "A 19", "file 1 of 3"},
        {14, "A.TXT", "A 19", "No previous file"},
        // From the menu the current file opens as described, from its top.
        {17, "A.TXT", "A 1", ""},
        {19, "B.TXT", "B 2", "file 2 of 3"},
    };
    for (const Seen& s : seen) {
        SCOPED_TRACE("as key " + std::to_string(s.shot) + " was pressed");
        const Cells& c = shots[s.shot];
        EXPECT_EQ(Title(c), Upper(folder) + s.file);
        EXPECT_EQ(TopRow(c), s.top);
        EXPECT_EQ(Note(c), s.note);
    }
    EXPECT_EQ(RowFrom(shots[15], 5).substr(22, 22), "       ORVANTE(c) MENU");
    // The menu's current file is the one shown last.
    EXPECT_EQ(Shell(pc.machine).CurrentFileName, "B.TXT       ");
    EXPECT_EQ(Shell(pc.machine).CurrentPath, folder);
}

TEST(SeveralFiles, TheFileNoteGoesAfterAMoment) {
    TempFolder dir;
    dir.Write("A.TXT", LinesOf('A'));
    dir.Write("B.TXT", LinesOf('B'));
    SnapshotPc pc;
    ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
    const std::string folder = pc.machine.Files().DosPathOf(dir.Path()) + "\\";
    Shell(pc.machine).Files = {{folder, "A.TXT"}, {folder, "B.TXT"}};
    pc.host.KeyAt(100'000, Typed(':'));
    pc.host.KeyAt(200'000, Typed('n'));
    pc.host.KeyAt(700'000, Typed('x'));  // a key that does nothing
    pc.host.KeyAt(4'000'000, Typed('q'));
    try {
        StartUpWithFile(pc.machine, folder, "A.TXT");
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    const std::vector<Cells>& shots = pc.host.shots;
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(Note(shots[2]), "file 2 of 2");
    EXPECT_EQ(Note(shots[3]), "");
    EXPECT_EQ(FirstDifference(Cells::Of(pc.machine), shots[3]), "");
    EXPECT_EQ(TopRow(shots[3]), "B 1");
}

}  // namespace
}  // namespace orvante::testing
