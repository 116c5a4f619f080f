#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvante {

// Where a start on a file or a stream opens its text.
enum class StartPlace {
    FirstLine,
    End,    // +G
    Line,   // +NUMBER
    Match,  // +/PATTERN
};

// How a pattern search treats case: smart (case-insensitive unless the
// pattern holds an upper-case letter; -i, the default) or always
// case-insensitive (-I).
enum class PatternCase { Smart, Ignore };

// What a pager's options ask of a start on a file or a stream. Options that
// pagers take and this program has no use for are accepted and change
// nothing (so callers that pass them, as git and man do, still work).
struct PagerOptions {
    StartPlace start = StartPlace::FirstLine;
    uint64_t startLine = 1;        // for StartPlace::Line: from 1 (+0 is line 1)
    std::string startPattern;      // for StartPlace::Match
    bool follow = false;           // -f, --follow, +F: keep the end in view as it grows
    bool followName = false;       // --follow-name: follow the file by its name
    bool quitIfOneScreen = false;  // -F: a text that fits the window is written out
    bool alternateScreen = true;   // -X turns it off
    bool interruptEnds = false;    // -K: Ctrl+C ends the program with 2
    bool quitAtSecondEnd = false;  // -e: a key past the end a second time ends it
    bool quitAtEnd = false;        // -E: the first time the end is reached ends it
    PatternCase patternCase = PatternCase::Smart;
};

// What the command line asks for:
// `orvante [--help | --version] [OPTION]... [+COMMAND] [--] [FILE]...`.
struct Arguments {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    // The files to view, in the order given ("-" standard input); the
    // viewer starts on the first, and :n and :p go from one to the next.
    std::vector<std::string> files;
    bool classic = false;  // a start on FILE keeps the 80 x 25 screen
    PagerOptions pager;
    std::string error;  // for UsageError: what is wrong, one line
};

// The name of the environment variable whose options come before the
// command line's.
inline constexpr const char* kOptionsVariable = "ORVANTE";

// The arguments after the program's name, after the options that the
// environment variable holds (environment: its value, blank-separated
// words; a word without a leading '-' or '+' is a group of option letters,
// as pagers read their variable). Later options win over earlier ones, so
// the command line wins; "-+LETTER" puts an option back to its default.
// Single letters may be joined ("-FRX"). An option after the file name is
// still an option; after "--" every argument is a file name.
Arguments ParseArguments(const std::vector<std::string>& arguments,
                         std::string_view environment = {});

// Every option the command line takes, as it is typed: "-F" for a letter,
// "--follow-name" for a long name.
std::vector<std::string> OptionSpellings();

// "orvante VERSION", the version of the build.
std::string VersionLine();
// The synopsis in one line, as standard error shows it after a usage error.
std::string UsageLine();
// The whole usage text for --help; manualPlace says where the installed
// manual is ("" when none was found).
std::string HelpText(const std::string& manualPlace);

}  // namespace orvante
