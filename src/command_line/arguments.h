#pragma once
#include <optional>
#include <string>
#include <vector>

namespace orvante {

// What the command line asks for:
// `orvante [--help | --version] [--classic] [--] [FILE]`.
struct Arguments {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::optional<std::string> file;  // the file to start in the viewer
    bool classic = false;             // a start on FILE keeps the 80 x 25 screen
    std::string error;                // for UsageError: what is wrong, one line
};

// The arguments after the program's name. An option after the file name is
// still an option; after "--" every argument is a file name.
Arguments ParseArguments(const std::vector<std::string>& arguments);

// "orvante VERSION", the version of the build.
std::string VersionLine();
// The synopsis in one line, as standard error shows it after a usage error.
std::string UsageLine();
// The whole usage text for --help; manualPlace says where the installed
// manual is ("" when none was found).
std::string HelpText(const std::string& manualPlace);

}  // namespace orvante
