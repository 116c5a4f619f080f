#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/opening_place.h"
#include "viewer/quit_at_end.h"

namespace orvante {

class Machine;

// A file named on a pager start's command line: its directory (ending in
// "\") and name as DOS knows them, and where the viewer last left it (top
// line and left column; 1 and 1 before it was shown).
struct CommandLineFile {
    std::string Path;
    std::string Name;
    int64_t TopLine = 1;
    int32_t LeftColumn = 1;
};

// The shell's module-level state, for the whole run.
struct ShellState {
    // The saved main menu screen: 2000 cells from element 0 (indices 0 to 2001).
    std::vector<int16_t> ScreenBuffer;
    // The directory of the selected file, ending in "\" once a file has been
    // selected, and its name as the file list holds it (12 characters, blank
    // padded). Both empty until the first selection.
    std::string CurrentPath;
    std::string CurrentFileName;
    // The DOS names of the manual where the program was installed, tried in
    // turn when the current directory holds no ORVA4.DOC.
    std::vector<std::string> ManualElsewhere;
    // -1 when the start-up mouse test found a mouse, else 0.
    int16_t MouseFlag = 0;
    // Started on a file or a stream (a pager start); and --classic, which
    // keeps such a start in the 80 x 25 of the bare program.
    bool PagerStart = false;
    bool ClassicScreen = false;
    // A pager start asked to follow the text's end from the start (-f, +F),
    // and following by the file's name (--follow-name), F's too.
    bool FollowAtStart = false;
    bool FollowByName = false;
    // A pager start asked to open at the first match of a pattern
    // (+/PATTERN, as the command line gives it); and -I, which makes the
    // pattern search ignore case whatever the pattern holds.
    std::string SearchAtStart;
    bool IgnoreCaseAlways = false;
    // Where a pager start's first window opens (+G, +NUMBER).
    OpeningPlace StartPlace;
    // -e and -E: moving on to the text's end ends the program.
    QuitAtEnd QuitAtTextEnd = QuitAtEnd::Never;
    // The viewer fills the display in a text mode of its size and follows
    // it: from a pager start until Escape leads to the menu.
    bool FollowDisplay = false;
    // The files of a pager start's command line, in their order (:n and :p
    // go through them), and which of them was shown last.
    std::vector<CommandLineFile> Files;
    size_t FileShown = 0;
};

ShellState& Shell(Machine& pc);

}  // namespace orvante
