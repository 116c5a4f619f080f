#include "command_line/arguments.h"

namespace orvante {

Arguments ParseArguments(const std::vector<std::string>& arguments) {
    Arguments parsed;
    bool optionsEnded = false;
    auto fail = [&](std::string error) {
        parsed.action = Arguments::Action::UsageError;
        parsed.error = std::move(error);
        return parsed;
    };
    for (const std::string& argument : arguments) {
        // A lone "-" is a name, as it is for most tools that take files.
        const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!option) {
            if (parsed.file) return fail("one file at a time: '" + argument + "' is a second one");
            parsed.file = argument;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            // The first of --help and --version wins, as long as all is valid.
            if (parsed.action == Arguments::Action::Run) parsed.action = Arguments::Action::Help;
        } else if (argument == "--classic") {
            parsed.classic = true;
        } else if (argument == "--version") {
            if (parsed.action == Arguments::Action::Run) parsed.action = Arguments::Action::Version;
        } else {
            return fail("unknown option '" + argument + "'");
        }
    }
    return parsed;
}

std::string VersionLine() {
    return std::string("orvante ") + ORVANTE_VERSION;
}

std::string UsageLine() {
    return "usage: orvante [--help | --version] [--classic] [--] [FILE]";
}

std::string HelpText(const std::string& manualPlace) {
    std::string text = UsageLine() + "\n";
    text +=
        "\n"
        "ORVANTE, the text file viewing and printing utility: a full-screen viewer\n"
        "with search and printing, in the 80 x 25 colour text of a PC.\n"
        "\n"
        "With FILE it starts in the viewer on that file, which fills the terminal\n"
        "and follows its size, and Escape leads to the 80 x 25 main menu with FILE\n"
        "as the current file. Without FILE it starts with its splash screen and\n"
        "main menu.\n"
        "\n"
        "With no FILE, or FILE -, while standard input is not a terminal, it views\n"
        "the text standard input brings, as it arrives, and reads the keys from\n"
        "the terminal (/dev/tty). A file or stream compressed with gzip, bzip2, xz\n"
        "or zstd is shown decoded. When standard output is not a terminal it\n"
        "copies its input there instead, as pagers do (a compressed FILE decoded,\n"
        "standard input as it is). As the pager of other programs:\n"
        "  export PAGER=orvante   MANPAGER=orvante   GIT_PAGER=orvante\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this text and exit\n"
        "  --version      show the version and exit\n"
        "  --classic      keep the 80 x 25 screen for FILE too (76 x 18 of text)\n"
        "  --             the next argument is FILE, even when it begins with '-'\n"
        "\n"
        "Keys:\n"
        "  main menu   Up, Down, Home, End, PgUp, PgDn move the bar; any other key\n"
        "              runs the highlighted entry, as do the right and middle mouse\n"
        "              buttons; a click moves the bar, a double click runs the entry\n"
        "  viewer      Up, Down, PgUp, PgDn, Home, End, Left, Right, Ctrl+Left;\n"
        "              F3 searches; Escape goes back to the menu\n"
        "  file list   Up, Down, Left, Right move the highlight; any other key\n"
        "              takes the name\n"
        "  line input  Left, Right, Home, End, Ins, Del, Backspace, Ctrl+Left,\n"
        "              Ctrl+Right, Ctrl+End; Escape clears; Enter accepts;\n"
        "              Ctrl+C ends the program\n"
        "  search box  Left, Right, Home, End, Ins, Del, Backspace; Alt+C clears;\n"
        "              Alt+R puts back the text it began with; Enter searches;\n"
        "              Escape closes it\n"
        "  mouse wheel Up and Down, a key a notch, wherever keys are read\n"
        "\n"
        "Printing goes to the spooler (lp, else lpr); LPDEST or PRINTER choose the\n"
        "printer. An empty file makes no job, a print that does not finish is not\n"
        "queued, and a failed job shows the spooler's message.\n"
        "\n"
        "The terminal needs 80 x 25 cells (80 x 24 leaves out the last row, which\n"
        "stays blank; a larger one shows the screen centred), UTF-8, and a TERM\n"
        "that can place the cursor.\n"
        "\n"
        "Exit status: 0 after \"Exit To DOS\" or a copy, 1 when it cannot start or a\n"
        "copy fails, 2 for a wrong command line, 70 after an internal error or when\n"
        "memory runs out, 255 after an error it reports.\n"
        "\n"
        "The menu's \"ORVANTE User Manual\" shows ORVA4.DOC from the current folder\n"
        "when it holds one, else the installed copy";
    text += manualPlace.empty() ? " (none was found).\n" : ":\n  " + manualPlace + "\n";
    text += "The manual page: man orvante.\n";
    return text;
}

}  // namespace orvante
