#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "input/keyboard_mouse.h"
#include "platform/program_exit.h"
#include "platform/scan_codes.h"
#include "screen/console.h"
#include "shell/credits.h"
#include "shell/shell_state.h"
#include "shell_keys.h"

namespace orvante {
namespace {

using namespace shell_test::keys;

// The whole screen as cells, row by row from row 1.
using Screen = std::array<uint16_t, 25 * 80>;

Screen ReadScreen(Machine& pc) {
    Screen cells{};
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            cells[(r - 1) * 80 + (c - 1)] = CellAt(pc, r, c);
    return cells;
}

// What the menu screen should be, built from its geometry: a blue shade
// backdrop, two cyan boxes with black frames and shadows, the utility's name
// in the credit box; with or without the five items on rows 7 to 11.
class ExpectedScreen {
public:
    ExpectedScreen() {
        Fill(1, 1, 23, 80, 176, 0x10);  // shade, black on blue
        Fill(24, 1, 24, 80, ' ', 0x10);
        Fill(25, 1, 25, 80, ' ', 0x1B);  // cleared in the splash's light cyan on blue
        Box("       ORVANTE(c) MENU", 4, 22, 31, 8);
        Box(MenuCreditLine, 17, 40, 36, 4);
        Text(20, 44, "ORVANTE (c) Text File Utility", 0x31);
    }

    ExpectedScreen& WithItems(int bar) {
        static const char* const kItems[] = {
            "     Select File Name        ", "     View File On Screen     ",
            "     Send File To Printer    ", "     Exit To DOS             ",
            "     ORVANTE User Manual     "};
        for (int i = 0; i < 5; ++i)
            Text(7 + i, 23, kItems[i], i + 1 == bar ? 0x0E : 0x3F);
        return *this;
    }

    const Screen& Cells() const { return cells_; }

private:
    void Put(int row, int column, uint8_t ch, uint8_t attr) {
        cells_[(row - 1) * 80 + (column - 1)] = static_cast<uint16_t>(attr << 8 | ch);
    }
    void Fill(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                Put(r, c, ch, attr);
    }
    void Text(int row, int column, std::string_view text, uint8_t attr) {
        for (char ch : text)
            Put(row, column++, static_cast<uint8_t>(ch), attr);
    }
    // Black frame on cyan, double lines, a separator under the title and a
    // black shadow one cell right and below.
    void Box(std::string_view title, int top, int left, int width, int height) {
        const int bottom = top + height;
        const int right = left + width - 1;
        Fill(top, left, bottom, right, ' ', 0x30);
        Fill(top, left + 1, top, right - 1, 205, 0x30);
        Fill(bottom, left + 1, bottom, right - 1, 205, 0x30);
        Fill(top + 1, left, bottom - 1, left, 186, 0x30);
        Fill(top + 1, right, bottom - 1, right, 186, 0x30);
        Put(top, left, 201, 0x30);
        Put(top, right, 187, 0x30);
        Put(bottom, left, 200, 0x30);
        Put(bottom, right, 188, 0x30);
        Fill(top + 2, left + 1, top + 2, right - 1, 205, 0x30);
        Text(top + 1, left + 1, title, 0x30);
        Fill(bottom + 1, left + 1, bottom + 1, right + 1, 176, 0x00);
        Fill(top + 1, right + 1, bottom, right + 1, 176, 0x00);
    }

    Screen cells_{};
};

// Lists every cell that differs, so a failure shows where.
testing::AssertionResult SameScreen(const Screen& actual, const Screen& expected) {
    std::string differences;
    int count = 0;
    for (int i = 0; i < 25 * 80; ++i) {
        if (actual[i] == expected[i]) continue;
        if (++count <= 20) {
            char line[96];
            std::snprintf(line, sizeof line, "\n  row %d column %d: %04X, expected %04X",
                          i / 80 + 1, i % 80 + 1, actual[i], expected[i]);
            differences += line;
        }
    }
    if (count == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << count << " cells differ:" << differences;
}

// A machine in the state the splash leaves it, with commands that record
// which item ran, what the screen was as it started, and then draw over the
// whole screen as every real command does.
struct MenuPc {
    explicit MenuPc(MachineConfig config = {}) : pc(config) {
        Shell(pc.machine).ScreenBuffer.assign(2002, 0);
        SetColor(pc.machine, 11, 1);
        auto& run = pc.machine.State<MainMenuCommands>().Run;
        for (int item : {1, 2, 3, 5}) {
            run[item - 1] = [this, item](Machine& m) {
                ran.push_back(item);
                screens.push_back(ReadScreen(m));
                mouseVisible.push_back(m.Mouse().CursorVisible());
                SetColor(m, 14, 4);
                ClearScreen(m);
                PrintText(m, "a command's own screen", LineEnd::Yes);
                if (commandsWaitForAKey) m.Keyboard().Read();
            };
        }
    }

    // Runs the loop to its end; the exit code.
    int Run() {
        try {
            MainMenuLoop(pc.machine);
        } catch (const ProgramExit& exit) {
            return exit.code;
        }
    }

    void Keys(std::initializer_list<Keystroke> keys) {
        for (Keystroke key : keys)
            pc.host.Key(key);
    }
    void ChooseExit() { Keys({kDown, kDown, kDown, kEnter}); }

    HeadlessPc pc;
    // As the real commands end, waiting for a key: the mouse reports that
    // come before the key are taken in meanwhile.
    bool commandsWaitForAKey = false;
    std::vector<int> ran;
    std::vector<Screen> screens;
    std::vector<bool> mouseVisible;
};

TEST(MainMenu, DrawsTheMenuScreenAndSavesItWithoutTheItems) {
    MenuPc m;
    m.Keys({kEnter});
    m.ChooseExit();
    EXPECT_EQ(m.Run(), 0);
    ASSERT_EQ(m.ran, std::vector<int>{1});
    EXPECT_TRUE(SameScreen(m.screens[0], ExpectedScreen().WithItems(1).Cells()));

    const auto& saved = Shell(m.pc.machine).ScreenBuffer;
    Screen savedCells{};
    for (int i = 0; i < 25 * 80; ++i)
        savedCells[i] = static_cast<uint16_t>(saved[i]);
    EXPECT_TRUE(SameScreen(savedCells, ExpectedScreen().Cells()));
}

TEST(MainMenu, AfterEachCommandTheScreenIsTheSavedOneAndTheBarIsOnItemOne) {
    MenuPc m;
    // Item 2, then item 1 straight away: the bar is back on item 1.
    m.Keys({kDown, kEnter, kEnter, kEnd, kEnter});
    m.ChooseExit();
    EXPECT_EQ(m.Run(), 0);
    ASSERT_EQ(m.ran, (std::vector<int>{2, 1, 5}));
    EXPECT_TRUE(SameScreen(m.screens[0], ExpectedScreen().WithItems(2).Cells()));
    EXPECT_TRUE(SameScreen(m.screens[1], ExpectedScreen().WithItems(1).Cells()));
    EXPECT_TRUE(SameScreen(m.screens[2], ExpectedScreen().WithItems(5).Cells()));
}

struct DispatchCase {
    const char* name;
    std::vector<Keystroke> keys;
    int ran;
};

class MainMenuDispatch : public testing::TestWithParam<DispatchCase> {};

// Whatever key ends the menu, the highlighted item runs.
TEST_P(MainMenuDispatch, RunsTheHighlightedItem) {
    const DispatchCase& c = GetParam();
    MenuPc m;
    for (Keystroke key : c.keys)
        m.pc.host.Key(key);
    m.ChooseExit();
    EXPECT_EQ(m.Run(), 0);
    EXPECT_EQ(m.ran, std::vector<int>{c.ran});
}

INSTANTIATE_TEST_SUITE_P(Keys, MainMenuDispatch,
                         testing::Values(DispatchCase{"Enter", {kEnter}, 1},
                                         DispatchCase{"Escape", {kEscape}, 1},
                                         DispatchCase{"ALetter", {kDown, {'q', 0x10}}, 2},
                                         DispatchCase{"F1", {kDown, kDown, kF1}, 3},
                                         DispatchCase{"UpOnTheFirstDoesNotWrap", {kUp, kEnter}, 1},
                                         DispatchCase{"EndIsTheManual", {kEnd, kEscape}, 5}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MainMenu, TheMouseRunsTheHighlightedItemAndIsHiddenDuringTheCommand) {
    MenuPc m;
    m.commandsWaitForAKey = true;
    int16_t present = 0;
    InitMouse(m.pc.machine, present);
    constexpr Keystroke kAnyKey{' ', scan::kSpace};
    // Right button anywhere: the highlighted item. A single click on item 3
    // only moves the bar; the middle button then runs it.
    m.pc.host.Mouse(HeadlessHost::MouseAtCell(2, 24, 3));
    m.pc.host.Mouse(HeadlessHost::MouseAtCell(0, 24, 3));
    m.pc.host.Key(kAnyKey);
    m.pc.host.Mouse(HeadlessHost::MouseAtCell(1, 9, 30));
    m.pc.host.Mouse(HeadlessHost::MouseAtCell(0, 9, 30));
    m.pc.host.Mouse(HeadlessHost::MouseAtCell(4, 9, 30));
    m.pc.host.Mouse(HeadlessHost::MouseAtCell(0, 9, 30));
    m.pc.host.Key(kAnyKey);
    // A left click off the items runs the highlighted one too.
    m.pc.host.Mouse(HeadlessHost::MouseAtCell(1, 2, 2));
    m.pc.host.Mouse(HeadlessHost::MouseAtCell(0, 2, 2));
    m.pc.host.Key(kAnyKey);
    m.ChooseExit();
    EXPECT_EQ(m.Run(), 0);
    EXPECT_EQ(m.ran, (std::vector<int>{1, 3, 1}));
    EXPECT_EQ(m.mouseVisible, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(m.pc.machine.Mouse().CursorVisible());
}

TEST(MainMenu, ExitToDosRunsNoCommandAndLeavesTheScreenBlue) {
    MenuPc m;
    m.ChooseExit();
    EXPECT_EQ(m.Run(), 0);
    EXPECT_TRUE(m.ran.empty());
    Screen blue;
    blue.fill(0x1F20);
    EXPECT_TRUE(SameScreen(ReadScreen(m.pc.machine), blue));
}

}  // namespace
}  // namespace orvante
