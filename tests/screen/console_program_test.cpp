/*
 * Checks, on simulated machines, how a console program pauses, runs a child command, ends, reports
 * a fatal error and accounts for string space. Tests work on a fresh HeadlessPc, script keys
 * against the host's clock where one is needed, call the code under test and read the outcome from
 * the tick count, the screen rows, the cursor or the BIOS data area. Calls that end the program go
 * through ExitCodeOf, which turns the ProgramExit exception into an exit code, so the screen can
 * still be examined. A fatal error's closing key is queued before the call, because the prompt
 * waits inside it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console_test_support.h"

namespace orvante {
namespace {

using console_test::AnswerClosingPrompt;
using console_test::CursorShape;
using console_test::ExitCodeOf;
using console_test::MarkedRow;
using console_test::MarkRow;

// The BIOS tick count starts again from 0 at midnight. This is 1,573,040 ticks, about 18.2 a
// second over 86,400 seconds.
constexpr uint32_t kTicksPerDay = 0x1800B0;

// Adding a day before subtracting keeps the unsigned difference from going below zero after a
// midnight wrap, and the remainder takes the day off again when there was none. From 1,573,030 to
// 63 gives 73; from 100 to 118 gives 18. A span of a whole day or more comes out short by whole
// days.
uint32_t TicksBetween(uint32_t from, uint32_t to) {
    return (to + kTicksPerDay - from) % kTicksPerDay;
}

// --- PauseSeconds -------------------------------------------------------------

TEST(PauseSeconds, WaitsEighteenTicksASecondPlusAFifthRounded) {
    struct Case {
        int32_t seconds;
        uint32_t ticks;
    };
    // The expected values are seconds * 18.2 rounded to the nearest tick: 3 gives 54.6 and so 55,
    // 2 gives 36.4 and so 36. The cases include products that round up, that round down and, at 5
    // and 10 seconds, that are exact.
    const std::vector<Case> cases = {{1, 18}, {2, 36},  {3, 55},   {4, 73},
                                     {5, 91}, {8, 146}, {10, 182}, {13, 237}};
    for (const Case& c : cases) {
        HeadlessPc pc;
        const uint32_t start = pc.machine.UpdateTickCount();
        PauseSeconds(pc.machine, c.seconds);
        EXPECT_EQ(TicksBetween(start, pc.machine.UpdateTickCount()), c.ticks) << c.seconds;
    }
}

TEST(PauseSeconds, CountsAcrossMidnight) {
    MachineConfig config;
    // Ten ticks before midnight is well inside the 73-tick pause, so the count ends near 63. A
    // plain "now minus start" inside the pause would go wrong here.
    config.startTicks = kTicksPerDay - 10;
    HeadlessPc pc(config);
    const uint32_t start = pc.machine.UpdateTickCount();
    PauseSeconds(pc.machine, 4);
    const uint32_t end = pc.machine.UpdateTickCount();
    EXPECT_LT(end, start);  // the count wrapped
    EXPECT_EQ(TicksBetween(start, end), 73u);
}

TEST(PauseSeconds, AKeyEndsThePauseAndStaysInTheBuffer) {
    HeadlessPc pc;
    // One second is about 18.2 ticks, hence the bounds of 18 and 19 below, far short of the 73
    // ticks the full pause would take.
    pc.host.KeyAt(1'000'000, {'k', 37});
    const uint32_t start = pc.machine.UpdateTickCount();
    PauseSeconds(pc.machine, 4);
    const uint32_t waited = TicksBetween(start, pc.machine.UpdateTickCount());
    EXPECT_GE(waited, 18u);
    EXPECT_LE(waited, 19u);
    EXPECT_EQ(ReadKeyNoWait(pc.machine), "k");
}

TEST(PauseSeconds, ZeroWaitsForAKeyOnly) {
    HeadlessPc pc;
    // The key comes so late that a pause of zero seconds which returned at once, or gave up after
    // some limit, would fail the clock check below.
    pc.host.KeyAt(600'000'000, {'z', 44});  // ten minutes
    PauseSeconds(pc.machine, 0);
    EXPECT_GE(pc.host.NowMicros(), 600'000'000u);
    EXPECT_EQ(ReadKeyNoWait(pc.machine), "z");
}

// --- RunCommand ---------------------------------------------------------------

// A command interpreter that notes what it was given and what it saw.
struct ChildRecord {
    // Counts starts, so a test can tell a refused command from one that ran.
    int runs = 0;
    std::string tail;
    uint16_t shape = 0;
    // One-based, like the arguments of Locate; the BIOS cursor they come from is zero-based.
    int row = 0, column = 0;
};

// The handler holds the record by reference, so the record must still exist whenever the program
// is run, while the body is copied into the handler. The body runs after the cursor has been
// noted, so what it does to the screen can't disturb the record.
void InstallInterpreter(Machine& pc, std::string_view path, ChildRecord& record,
                        std::function<void(Machine&)> body = {}) {
    pc.Dos().RegisterProgram(path, [&record, body](Machine& m, std::string_view tail) -> uint8_t {
        ++record.runs;
        record.tail = std::string(tail);
        record.shape = m.Bda().Read16(BiosDataArea::kCursorShape);
        const CursorInfo cursor = m.Video().GetCursor(0);
        record.row = cursor.row + 1;
        record.column = cursor.column + 1;
        // Calling an empty std::function throws, and the default argument is an empty one.
        if (body) body(m);
        return 0;
    });
}

TEST(RunCommand, RunsTheComspecProgramWithSlashCAndShowsTheCursorWhereTheConsoleIs) {
    HeadlessPc pc;
    ChildRecord record;
    pc.machine.Dos().SetEnvironment("COMSPEC", "C:\\TOOLS\\SHELL.COM");
    InstallInterpreter(pc.machine, "C:\\TOOLS\\SHELL.COM", record,
                       [](Machine& m) { m.Dos().WriteString("done"); });
    Locate(pc.machine, 6, 1);
    // Five characters from column 1 leave the console cursor at column 6, which is where the child
    // has to find the BIOS cursor.
    PrintText(pc.machine, "copy:", LineEnd::No);
    RunCommand(pc.machine, "copy A.TXT prn");
    EXPECT_EQ(record.runs, 1);
    EXPECT_EQ(record.tail, "/C copy A.TXT prn\r");
    EXPECT_EQ(record.row, 6);
    EXPECT_EQ(record.column, 6);
    EXPECT_EQ(record.shape, 0x0607);
    EXPECT_TRUE(console_test::CursorHidden(pc.machine));
    // The console goes on where the child left the cursor.
    PrintText(pc.machine, "!", LineEnd::No);
    // Columns 1 to 5 hold the program's text, 6 to 9 the child's and 10 the text printed
    // afterwards, so neither side overwrote the other.
    EXPECT_EQ(RowText(pc.machine, 6, 1, 10), "copy:done!");
}

TEST(RunCommand, WithoutComspecTheInterpreterIsCommandComInTheRoot) {
    HeadlessPc pc;
    ChildRecord record;
    pc.machine.Dos().RemoveEnvironment("COMSPEC");
    InstallInterpreter(pc.machine, "C:\\COMMAND.COM", record);
    RunCommand(pc.machine, "ver");
    EXPECT_EQ(record.runs, 1);
    EXPECT_EQ(record.tail, "/C ver\r");
}

TEST(RunCommand, AChildLeavingTheCursorOnRow25ScrollsTheViewport) {
    HeadlessPc pc;
    ChildRecord record;
    // The two fills use separate letters, A to J and K to T, so a row that moved can't be mistaken
    // for the one it replaced.
    MarkRow(pc.machine, 1, 'A');
    MarkRow(pc.machine, 2, 'K');
    InstallInterpreter(pc.machine, "C:\\COMMAND.COM", record,
                       [](Machine& m) { m.Video().SetCursorPosition(0, 24, 30); });
    RunCommand(pc.machine, "dir");
    EXPECT_EQ(RowText(pc.machine, 1), MarkedRow('K'));
    EXPECT_EQ(CursorRow(pc.machine), 24);
    EXPECT_EQ(CursorColumn(pc.machine), 1);
}

TEST(RunCommand, TakesUpTo124Characters) {
    HeadlessPc pc;
    ChildRecord record;
    InstallInterpreter(pc.machine, "C:\\COMMAND.COM", record);
    // With "/C " in front, 124 characters make 127, and the closing carriage return makes 128. One
    // more character is refused.
    RunCommand(pc.machine, std::string(124, 'c'));
    EXPECT_EQ(record.runs, 1);

    AnswerClosingPrompt(pc.host);
    const auto code = ExitCodeOf([&] { RunCommand(pc.machine, std::string(125, 'c')); });
    EXPECT_EQ(code, 255);
    // Still 1: the command that was too long was turned down before the interpreter was started.
    EXPECT_EQ(record.runs, 1);
    EXPECT_NE(console_test::RowContaining(pc.machine, "Illegal function call"), 0);
}

TEST(RunCommand, AnInterpreterThatCannotBeStartedIsIllegalFunctionCall) {
    HeadlessPc pc;
    pc.machine.Dos().SetEnvironment("COMSPEC", "C:\\NOWHERE\\COMMAND.COM");
    AnswerClosingPrompt(pc.host);
    const auto code = ExitCodeOf([&] { RunCommand(pc.machine, "copy X prn"); });
    EXPECT_EQ(code, 255);
    EXPECT_NE(console_test::RowContaining(pc.machine, "Illegal function call in module "), 0);
}

// --- EndProgram ---------------------------------------------------------------

TEST(EndProgram, ShowsTheStartCursorAtTheConsoleCursorAndLeavesTheScreen) {
    HeadlessPc pc;
    // Has to come before the first console call, since the console hides the cursor when it starts
    // and gives back the shape it found.
    pc.machine.Video().SetCursorShape(0x0B, 0x0C);  // the shape the program found
    Locate(pc.machine, 5, 1);
    EXPECT_TRUE(console_test::CursorHidden(pc.machine));
    PrintText(pc.machine, "bye", LineEnd::No);
    const auto code = ExitCodeOf([&] { EndProgram(pc.machine); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(CursorShape(pc.machine), 0x0B0C);
    const CursorInfo cursor = pc.machine.Video().GetCursor(0);
    // Zero-based: "bye" from row 5, column 1 leaves the console at row 5, column 4.
    EXPECT_EQ(cursor.row, 4);
    EXPECT_EQ(cursor.column, 3);
    EXPECT_EQ(RowText(pc.machine, 5, 1, 3), "bye");
}

TEST(EndProgram, PastTheEndOfARowTheCursorGoesToTheNextRow) {
    HeadlessPc pc;
    Locate(pc.machine, 7, 1);
    PrintText(pc.machine, std::string(80, '-'), LineEnd::No);
    ExitCodeOf([&] { EndProgram(pc.machine); });
    const CursorInfo cursor = pc.machine.Video().GetCursor(0);
    // Eighty characters fill row 7 exactly, so the cursor belongs at the start of row 8, which is
    // row 7 counted from zero.
    EXPECT_EQ(cursor.row, 7);
    EXPECT_EQ(cursor.column, 0);
}

// Two four-digit hexadecimal numbers joined by a colon.
bool IsCodeAddress(const std::string& text) {
    if (text.size() != 9 || text[4] != ':') return false;
    for (size_t i = 0; i < 9; ++i) {
        // The cast matters because the ctype functions take no negative values, which a plain char
        // can hold. As isxdigit also accepts a to f, the next line turns lower case down:
        // "1A2B:00FF" passes and "1a2b:00FF" does not.
        if (i != 4 && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
        if (std::islower(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// --- FatalError ---------------------------------------------------------------

TEST(FatalError, ReportsMessageModuleAndAddressThenPromptsAndExits255) {
    struct Case {
        int16_t number;
        const char* message;
    };
    const std::vector<Case> cases = {{kIllegalFunctionCall, "Illegal function call"},
                                     {kOutOfMemory, "Out of memory"},
                                     {kSubscriptOutOfRange, "Subscript out of range"},
                                     {kOutOfStringSpace, "Out of string space"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        HeadlessPc pc;
        // The layout below is counted from here: the report on row 11, an empty row 12 and the
        // prompt on row 13.
        Locate(pc.machine, 10, 1);
        AnswerClosingPrompt(pc.host);
        const auto code = ExitCodeOf([&] { FatalError(pc.machine, c.number, "VIEWER"); });
        EXPECT_EQ(code, 255);
        // The module name is padded to eight characters, so VIEWER is followed by two blanks and
        // then the separating one.
        const std::string prefix = std::string(c.message) + " in module VIEWER   at address ";
        const std::string row = RowText(pc.machine, 11);
        EXPECT_EQ(row.substr(0, prefix.size()), prefix);
        EXPECT_TRUE(IsCodeAddress(row.substr(prefix.size(), 9))) << row;
        EXPECT_EQ(row.substr(prefix.size() + 9), std::string(80 - prefix.size() - 9, ' '));
        EXPECT_EQ(RowText(pc.machine, 12), std::string(80, ' '));
        EXPECT_EQ(RowText(pc.machine, 13, 1, 32), "Hit any key to return to system ");
        EXPECT_TRUE(pc.host.ScriptDone());
    }
}

// Gives the nine characters after " at address ", itself 12 characters long, or an empty string if
// the report isn't on row 2. Each call uses a new machine, so equal results don't come from state
// carried over.
std::string AddressOf(int16_t number, std::string_view module) {
    HeadlessPc pc;
    AnswerClosingPrompt(pc.host);
    ExitCodeOf([&] { FatalError(pc.machine, number, module); });
    const std::string row = RowText(pc.machine, 2);
    const size_t at = row.find(" at address ");
    return at == std::string::npos ? std::string() : row.substr(at + 12, 9);
}

TEST(FatalError, TheAddressIsTheSameForTheSameModuleAndError) {
    const std::string first = AddressOf(kOutOfMemory, "SHELL");
    // Checked first because two reports that weren't found would both give an empty string and
    // compare equal.
    EXPECT_TRUE(IsCodeAddress(first)) << first;
    EXPECT_EQ(AddressOf(kOutOfMemory, "SHELL"), first);
    EXPECT_NE(AddressOf(kOutOfMemory, "VIEWER"), first);
    EXPECT_NE(AddressOf(kSubscriptOutOfRange, "SHELL"), first);
}

TEST(FatalError, ALongModuleNameIsCutToEight) {
    HeadlessPc pc;
    AnswerClosingPrompt(pc.host);
    ExitCodeOf([&] { FatalError(pc.machine, kOutOfMemory, "FILESELECTION"); });
    EXPECT_NE(console_test::RowContaining(pc.machine, "in module FILESELE at address "), 0);
}

TEST(FatalError, KeysTypedBeforeThePromptAreNotTakenForTheAnswer) {
    HeadlessPc pc;
    // One key is already in the buffer and the other arrives later, so both ways an early key
    // could answer the prompt are covered.
    pc.machine.Keyboard().Store({'x', 45});
    pc.host.Key('y', 21);  // arrives during the short pause
    AnswerClosingPrompt(pc.host);
    ExitCodeOf([&] { FatalError(pc.machine, kOutOfMemory, "SHELL"); });
    EXPECT_TRUE(pc.host.ScriptDone());  // the timed answer was waited for
    EXPECT_TRUE(pc.machine.Keyboard().Empty());
}

TEST(FatalError, APasteLongerThanTheKeyboardBufferIsNotTakenForTheAnswer) {
    HeadlessPc pc;
    // 30 keys at once: 15 fill the buffer and the rest wait for room.
    for (int i = 0; i < 30; ++i)
        pc.host.KeyAt(0, {static_cast<uint8_t>('a' + i % 26), 0});
    pc.machine.Keyboard().Peek();
    AnswerClosingPrompt(pc.host);
    ExitCodeOf([&] { FatalError(pc.machine, kOutOfMemory, "SHELL"); });
    EXPECT_TRUE(pc.host.ScriptDone()) << "the answer was the key typed after the prompt";
    EXPECT_TRUE(pc.machine.Keyboard().Empty());
}

TEST(FatalError, GivesTheCursorItsStartShapeBack) {
    HeadlessPc pc;
    ClearScreen(pc.machine);  // the console starts and hides the cursor
    EXPECT_TRUE(console_test::CursorHidden(pc.machine));
    AnswerClosingPrompt(pc.host);
    ExitCodeOf([&] { FatalError(pc.machine, kOutOfMemory, "SHELL"); });
    EXPECT_EQ(CursorShape(pc.machine), 0x0607);
}

// --- The string pool ------------------------------------------------------------

TEST(StringPool, HoldsAFullViewerWindowAndAFileListByDefault) {
    HeadlessPc pc;
    const int32_t free = FreeStringSpace(pc.machine);
    // A lower bound, not the exact size: 589,806 + 196,596 = 786,402 bytes, far beyond what 16
    // bits can count.
    EXPECT_GE(free, 18 * 32767 + 16383 * 12);
    ClaimStringSpace(pc.machine, 18 * 32767);
    EXPECT_EQ(FreeStringSpace(pc.machine), free - 18 * 32767);
    ReleaseStringSpace(pc.machine, 18 * 32767);
    EXPECT_EQ(FreeStringSpace(pc.machine), free);
}

TEST(StringPool, ClaimingMoreThanIsFreeIsOutOfStringSpace) {
    HeadlessPc pc;
    // A small pool makes the limit exact: 600 + 400 may use up all 1000, and after 100 are
    // released a claim of 101 is one too many.
    SetStringPoolSize(pc.machine, 1000);
    ClaimStringSpace(pc.machine, 600);
    ClaimStringSpace(pc.machine, 400);
    EXPECT_EQ(FreeStringSpace(pc.machine), 0);
    ReleaseStringSpace(pc.machine, 100);
    EXPECT_EQ(FreeStringSpace(pc.machine), 100);
    AnswerClosingPrompt(pc.host);
    const auto code = ExitCodeOf([&] { ClaimStringSpace(pc.machine, 101); });
    EXPECT_EQ(code, 255);
    EXPECT_NE(console_test::RowContaining(pc.machine, "Out of string space in module "), 0);
}

}  // namespace
}  // namespace orvante
