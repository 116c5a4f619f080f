#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvante {

// The host's print spooler as the environment finds it, chosen once for the
// printer's status and for its jobs alike: CUPS's lp, whose state lpstat
// tells, or, where there is no lp, lpr, whose state lpq tells. LPDEST, then
// PRINTER, choose the destination as they do for lp; without either the
// spooler's default destination is used.
struct PrintSpooler {
    enum class Kind { Cups, Lpr };

    Kind kind = Kind::Cups;
    std::string client;                      // lp or lpr, its full name
    std::optional<std::string> query;        // lpstat or lpq, when installed
    std::optional<std::string> destination;  // as LPDEST or PRINTER name it

    // Nothing when neither lp nor lpr is on the environment's PATH.
    static std::optional<PrintSpooler> Find(const std::vector<std::string>& environment);

    // The client's arguments (its own name first) for one job read from its
    // standard input, named title unless that is empty.
    std::vector<std::string> JobArguments(const std::string& title) const;

    // Whether it takes jobs now: its scheduler runs, there is a destination,
    // and it accepts jobs. The queries are run with the environment given;
    // busy is done while they are waited for.
    bool Ready(const std::vector<std::string>& environment,
               const std::function<void()>& busy) const;
};

// The pieces the spooler's choice is made of, also used by the tests.
namespace spooler {

// The value of NAME in a list of "NAME=value" entries, if it is there.
std::optional<std::string> Variable(const std::vector<std::string>& environment,
                                    std::string_view name);
// The destination LPDEST or PRINTER names (the first that is set and not
// empty), as lp takes it.
std::optional<std::string> ChosenDestination(const std::vector<std::string>& environment);
// The full name of an executable program on the PATH of the environment.
std::optional<std::string> FindProgram(const std::vector<std::string>& environment,
                                       std::string_view name);
// The first line of a program's error output that says something, without
// its line end and surrounding blanks.
std::string FirstMessageLine(std::string_view said);

}  // namespace spooler

}  // namespace orvante
