// The whole program on the headless PC: clicks made where the program reads
// no mouse, and keys pasted during the splash, do nothing later at the menu;
// a click made at the menu still does what it should.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "headless/host_temp_folder.h"
#include "headless/screen_picture.h"
#include "platform/dos_file_system.h"
#include "platform/program_exit.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"
#include "shell_keys.h"

namespace orvante {
namespace {

using namespace shell_test::keys;

constexpr uint64_t kSecond = 1'000'000;

struct TimedKey {
    uint64_t at;
    Keystroke key;
};

// The program from its start, in a folder with a manual and a file to list;
// the menu's commands are the real ones, and each run is noted.
class WholeProgram {
public:
    WholeProgram() {
        folder_.Write("ORVA4.DOC", "The manual.\r\nIts second line.\r\n");
        folder_.Write("NOTES.TXT", "Some notes.\r\n");
        pc_.machine.Files().SetCurrentHostDirectory(folder_.Path());
        auto& run = pc_.machine.State<MainMenuCommands>().Run;
        for (int item = 1; item <= 5; ++item) {
            auto command = run[item - 1];
            if (!command) continue;
            run[item - 1] = [this, item, command](Machine& m) {
                ran_.push_back(item);
                command(m);
            };
        }
    }

    HeadlessHost& Host() { return pc_.host; }
    Machine& Pc() { return pc_.machine; }
    void Keys(const std::vector<TimedKey>& keys) {
        for (const TimedKey& k : keys)
            pc_.host.KeyAt(k.at, k.key);
    }
    // A press and a release 50 ms later, at a cell.
    void Click(uint64_t at, uint16_t buttons, int row, int column) {
        pc_.host.MouseAt(at, HeadlessHost::MouseAtCell(buttons, row, column));
        pc_.host.MouseAt(at + 50'000, HeadlessHost::MouseAtCell(0, row, column));
    }
    // A left press and its release in one reading of the terminal.
    void QuickClick(uint64_t at, int row, int column) {
        pc_.host.MouseAt(at, HeadlessHost::MouseAtCell(1, row, column));
        pc_.host.MouseAt(at, HeadlessHost::MouseAtCell(0, row, column));
    }

    // Runs until the program waits for input the script no longer gives;
    // the exit code if it ended instead.
    std::optional<int> RunUntilItWaits() {
        try {
            StartUp(pc_.machine);
        } catch (const ScriptExhausted&) {
            return std::nullopt;
        } catch (const ProgramExit& exit) {
            return exit.code;
        }
        return -1;
    }

    const std::vector<int>& Ran() const { return ran_; }

    // The menu's five items on rows 7 to 11: the one in the bar's yellow on
    // black, or 0 when the menu is not on the screen as it waits.
    int BarItem() {
        if (RowText(pc_.machine, 5, 30, 14) != "ORVANTE(c) MEN") return 0;
        int bar = 0;
        for (int item = 1; item <= 5; ++item) {
            const uint8_t attribute = AttrAt(pc_.machine, 6 + item, 30);
            if (attribute == 0x0E) {
                if (bar != 0) return 0;
                bar = item;
            } else if (attribute != 0x3F) {
                return 0;
            }
        }
        return bar;
    }

private:
    HostTempFolder folder_;
    HeadlessPc pc_;
    std::vector<int> ran_;
};

// Where the user clicks: the keys that lead there from the menu (the splash
// lasts its four seconds), and those that lead back.
struct Place {
    const char* name;
    std::vector<TimedKey> there;
    std::vector<TimedKey> back;
    std::vector<int> ran;  // the menu entries that lead there
};

const std::vector<Place> kPlaces = {
    {"Splash", {}, {}, {}},
    {"Viewer",
     {{5 * kSecond, kEnd}, {5 * kSecond + 100'000, kEnter}},
     {{7 * kSecond, kEscape}},
     {5}},
    {"FileNotFoundScreen",
     {{5 * kSecond, kDown}, {5 * kSecond + 100'000, kEnter}},
     {{7 * kSecond, kSpace}},
     {2}},
    {"DirectoryDialog",
     {{5 * kSecond, kEnter}},
     {{7 * kSecond, kEnter}, {7 * kSecond + 500'000, kEnter}},
     {1}},
    {"FileList",
     {{5 * kSecond, kEnter}, {5 * kSecond + 500'000, kEnter}},
     {{7 * kSecond, kEnter}},
     {1}},
};

// Clicks that would act at the menu if they were kept for it: a left click
// on "Exit To DOS" and a right click, which runs the highlighted entry.
void ClickAround(WholeProgram& program, uint64_t at) {
    program.Click(at, 1, 10, 30);
    program.Click(at + 300'000, 2, 12, 60);
    program.Click(at + 600'000, 1, 10, 30);
}

// The program led to the place, clicked around there, and led back to the
// menu.
void ClickThereAndComeBack(WholeProgram& program, const Place& place) {
    program.Keys(place.there);
    ClickAround(program, place.there.empty() ? kSecond : 6 * kSecond);
    program.Keys(place.back);
}

void PrintTo(const Place& place, std::ostream* out) {
    *out << place.name;
}

class ClicksMadeElsewhere : public testing::TestWithParam<Place> {};

TEST_P(ClicksMadeElsewhere, DoNothingAtTheMenuAfterwards) {
    const Place& place = GetParam();
    WholeProgram program;
    ClickThereAndComeBack(program, place);
    EXPECT_EQ(program.RunUntilItWaits(), std::nullopt) << "the program waits";
    EXPECT_EQ(program.Ran(), place.ran);
    EXPECT_EQ(program.BarItem(), 1);
}

TEST_P(ClicksMadeElsewhere, LeaveAQuickClickAtTheMenuToMoveTheBar) {
    const Place& place = GetParam();
    WholeProgram program;
    ClickThereAndComeBack(program, place);
    // On "Send File To Printer".
    program.QuickClick(9 * kSecond, 9, 30);
    EXPECT_EQ(program.RunUntilItWaits(), std::nullopt);
    EXPECT_EQ(program.Ran(), place.ran);
    EXPECT_EQ(program.BarItem(), 3);
}

TEST_P(ClicksMadeElsewhere, LeaveADoubleClickAtTheMenuToRunTheEntry) {
    const Place& place = GetParam();
    WholeProgram program;
    ClickThereAndComeBack(program, place);
    // Two quick clicks on "View File On Screen", three ticks apart.
    for (uint64_t at : {9 * kSecond, 9 * kSecond + 165'000})
        program.QuickClick(at, 8, 30);
    EXPECT_EQ(program.RunUntilItWaits(), std::nullopt);
    std::vector<int> ran = place.ran;
    ran.push_back(2);
    EXPECT_EQ(program.Ran(), ran);
    EXPECT_EQ(program.BarItem(), 0) << "the entry's own screen waits";
}

INSTANTIATE_TEST_SUITE_P(Places, ClicksMadeElsewhere, testing::ValuesIn(kPlaces),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(KeysPastedDuringTheSplash, AreAllThrownAwayHoweverMany) {
    WholeProgram program;
    // 40 keys in one piece: letters, Enters and Downs, well past the 15 the
    // keyboard buffer holds.
    for (int i = 0; i < 40; ++i) {
        const Keystroke key = i % 5 == 1   ? kEnter
                              : i % 5 == 3 ? kDown
                                           : Keystroke{static_cast<uint8_t>('a' + i % 26), 30};
        program.Host().KeyAt(kSecond, key);
    }
    EXPECT_EQ(program.RunUntilItWaits(), std::nullopt);
    EXPECT_TRUE(program.Ran().empty());
    EXPECT_EQ(program.BarItem(), 1);
}

}  // namespace
}  // namespace orvante
