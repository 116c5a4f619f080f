/*
 * Turns the words of the options variable and of the command line into one Arguments value, and
 * builds the version, usage and help texts. The options live in one table whose entries each carry
 * a function that changes the Arguments; the lookups by letter and by long name both search it.
 * ParseArguments gives each call a fresh Parser, which reads the environment's words first and the
 * command line's after them, so a later setting overwrites an earlier one. The first wrong word
 * turns the action into UsageError with a message, and reading stops there.
 */
#include "command_line/arguments.h"

#include <algorithm>

namespace orvante {

namespace {

using Action = Arguments::Action;

// An option: its letter (0: none) and its long name, and what it sets, or
// puts back to its default when reset ("-+LETTER").
struct Option {
    char letter;
    std::string_view name;
    // A plain function pointer, to which the table's lambdas convert because they capture nothing,
    // so all an option changes has to be reached through the Arguments. TakeOption passes true for
    // reset only in the -+ form; the -- form passes false.
    void (*apply)(Arguments&, bool reset);
};

// Both lookups compare exactly and take the first match, so letters (other than 0) and names must
// stay unique, and case tells options apart: f follows, F quits on one screen. The order is also
// the one OptionSpellings returns. HelpText is written by hand, so a new entry needs its lines
// there too.
const Option kOptions[] = {
    // The first of --help and --version wins, as long as all is valid.
    {'h', "help",
     [](Arguments& a, bool reset) {
         // Acts only while the action is still Run, so --help --version leaves Help. Fail
         // overwrites the action without such a test, so a wrong word further on still ends in
         // UsageError. The reset form -+h changes nothing and does not take back an earlier -h.
         if (!reset && a.action == Action::Run) a.action = Action::Help;
     }},
    {0, "version",
     [](Arguments& a, bool reset) {
         if (!reset && a.action == Action::Run) a.action = Action::Version;
     }},
    {0, "classic", [](Arguments& a, bool reset) { a.classic = !reset; }},
    {'f', "follow", [](Arguments& a, bool reset) { a.pager.follow = !reset; }},
    {0, "follow-name", [](Arguments& a, bool reset) { a.pager.followName = !reset; }},
    {'F', "quit-if-one-screen", [](Arguments& a, bool reset) { a.pager.quitIfOneScreen = !reset; }},
    {'X', "no-alternate-screen", [](Arguments& a, bool reset) { a.pager.alternateScreen = reset; }},
    // The same, under the name other pagers give it.
    {0, "no-init", [](Arguments& a, bool reset) { a.pager.alternateScreen = reset; }},
    {'K', "quit-on-intr", [](Arguments& a, bool reset) { a.pager.interruptEnds = !reset; }},
    {'e', "quit-at-eof", [](Arguments& a, bool reset) { a.pager.quitAtSecondEnd = !reset; }},
    {'E', "QUIT-AT-EOF", [](Arguments& a, bool reset) { a.pager.quitAtEnd = !reset; }},
    {'i', "ignore-case", [](Arguments& a, bool) { a.pager.patternCase = PatternCase::Smart; }},
    {'I', "IGNORE-CASE",
     [](Arguments& a, bool reset) {
         // Writes the same field as -i, so the last of the two wins: -I -i gives Smart, -i -I
         // gives Ignore. A reset goes back to Smart, which is also what -i sets.
         a.pager.patternCase = reset ? PatternCase::Smart : PatternCase::Ignore;
     }},
    // Taken because callers pass them; the viewer already does what they
    // ask or has no such thing: colour sequences are always shown in
    // colour, long lines are always cut at the window's edge and scrolled
    // to, every line is shown, the bottom border is the prompt, lines carry
    // no numbers and the rows past the end stay empty.
    {'R', "RAW-CONTROL-CHARS", [](Arguments&, bool) {}},
    {'r', "raw-control-chars", [](Arguments&, bool) {}},
    {'S', "chop-long-lines", [](Arguments&, bool) {}},
    {'s', "squeeze-blank-lines", [](Arguments&, bool) {}},
    {'M', "LONG-PROMPT", [](Arguments&, bool) {}},
    {'m', "long-prompt", [](Arguments&, bool) {}},
    {'N', "LINE-NUMBERS", [](Arguments&, bool) {}},
    {'n', "line-numbers", [](Arguments&, bool) {}},
    {'~', "tilde", [](Arguments&, bool) {}},
};

// Returns a pointer into the table, which lives as long as the program, or null for a letter no
// entry has; the caller must test it before calling apply.
const Option* OptionLettered(char letter) {
    for (const Option& option : kOptions) {
        if (option.letter == letter) return &option;
    }
    return nullptr;
}

// Takes the name without its two dashes and compares it whole, so "follow" is found, but "foll"
// and "follow=1" give null.
const Option* OptionNamed(std::string_view name) {
    for (const Option& option : kOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// Digits only, as a line number that stops at the largest one there is.
std::optional<uint64_t> LineNumber(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        // The test comes before the multiplication, so the sum cannot wrap. With number
        // 1844674407370955161, digit 5 still fits and gives exactly UINT64_MAX; digit 6 makes the
        // limit 1844674407370955160, so the number is set to UINT64_MAX, where further digits
        // leave it.
        number = number > (UINT64_MAX - digit) / 10 ? UINT64_MAX : number * 10 + digit;
    }
    return number;
}

// Serves one reading: the methods fill parsed_ in place and nothing clears it, so a second Parse
// on the same object would start from the first one's results.
class Parser {
public:
    Arguments Parse(const std::vector<std::string>& arguments, std::string_view environment) {
        size_t at = 0;
        // Cuts the variable at blanks, with no quoting. For " -R  FRX" the first round takes
        // positions 1 to 3, "-R", and the second 5 to 8, "FRX". A pattern with a blank falls
        // apart: "+/foo bar" becomes the command +/foo and the option word bar.
        while (parsed_.action != Action::UsageError && at < environment.size()) {
            const size_t begin = environment.find_first_not_of(" \t\n", at);
            if (begin == std::string_view::npos) break;
            // The last word has no blank after it, so the search gives npos; the minimum turns
            // that into the end of the text.
            const size_t end =
                std::min(environment.find_first_of(" \t\n", begin), environment.size());
            EnvironmentWord(environment.substr(begin, end - begin));
            at = end;
        }
        // An error here returns before the command line is looked at, so even a --help there has
        // no effect. The variable's name in front tells the user where the wrong word stands.
        if (parsed_.action == Action::UsageError) {
            parsed_.error = std::string(kOptionsVariable) + ": " + parsed_.error;
            return parsed_;
        }
        // Until "--" comes, options, commands and files may be mixed: a.txt -F b.txt gives two
        // files and sets F's option. After it each argument is a file, a second "--" included.
        bool optionsEnded = false;
        for (const std::string& argument : arguments) {
            if (parsed_.action == Action::UsageError) break;
            // A lone "-" is a name, as it is for most tools that take files.
            const bool special = !optionsEnded && argument.size() > 1;
            if (special && argument == "--") {
                optionsEnded = true;
            } else if (special && argument[0] == '-') {
                TakeOption(argument);
            } else if (special && argument[0] == '+') {
                TakeCommand(argument);
            } else {
                // Arguments shorter than two characters land here as well, so a lone "+" is a file
                // name on the command line.
                parsed_.files.push_back(argument);
            }
        }
        return parsed_;
    }

private:
    // Replaces whatever action was set, Help and Version included. Parse tests for UsageError
    // before each word, which keeps the first message from being overwritten.
    void Fail(std::string error) {
        parsed_.action = Action::UsageError;
        parsed_.error = std::move(error);
    }

    // The word must not be empty, since its first character is read untested; Parse cuts only
    // words of at least one character. No branch adds a file, so files come from the command line
    // alone.
    void EnvironmentWord(std::string_view word) {
        if (word[0] == '+') {
            TakeCommand(word);
        } else if (word[0] == '-' && word.size() > 1 && word != "--") {
            TakeOption(word);
        } else if (word[0] == '-') {
            // Reached by "-" and "--", which on the command line stand for a file and for the end
            // of the options.
            Fail("unknown option '" + std::string(word) + "'");
        } else {
            // FRX is read as -FRX. A file name put here is taken for letters too: notes becomes
            // -notes, and the message names -o in '-notes'. The joined string lives until the call
            // returns, and TakeOption keeps no view of it.
            TakeOption("-" + std::string(word));
        }
    }

    // "--name", "-LETTERS" or "-+LETTERS".
    void TakeOption(std::string_view argument) {
        // Needs at least two characters, the first a dash, because argument[1] is read below; both
        // callers see to that.
        if (argument.starts_with("--")) {
            const Option* option = OptionNamed(argument.substr(2));
            if (option == nullptr) return Fail("unknown option '" + std::string(argument) + "'");
            return option->apply(parsed_, false);
        }
        const bool reset = argument[1] == '+';
        const std::string_view letters = argument.substr(reset ? 2 : 1);
        // Only a bare "-+" gets here with no letters left.
        if (letters.empty()) return Fail("unknown option '" + std::string(argument) + "'");
        // Letters take effect from left to right, and a leading -+ resets all of them: -+FX puts
        // both back. An unknown letter ends the loop, but those before it have already been
        // applied.
        for (char letter : letters) {
            const Option* option = OptionLettered(letter);
            if (option == nullptr) {
                // Names the one wrong letter, and adds the whole word only when it holds more: -Q
                // gives "unknown option '-Q'", -FQ adds "in '-FQ'".
                const std::string named = std::string(reset ? "-+" : "-") + letter;
                if (named == argument) return Fail("unknown option '" + named + "'");
                return Fail("unknown option '" + named + "' in '" + std::string(argument) + "'");
            }
            option->apply(parsed_, reset);
        }
    }

    // "+G", "+NUMBER", "+/PATTERN" or "+F".
    void TakeCommand(std::string_view argument) {
        const std::string_view command = argument.substr(1);
        PagerOptions& pager = parsed_.pager;
        if (command == "G") {
            pager.start = StartPlace::End;
        } else if (command == "F") {
            // The same flag as -f, and pager.start stays as it was; a later -+f switches it off
            // again.
            pager.follow = true;
        } else if (command.starts_with("/") && command.size() > 1) {
            pager.start = StartPlace::Match;
            pager.startPattern = std::string(command.substr(1));
        } else if (const auto line = LineNumber(command)) {
            pager.start = StartPlace::Line;
            // Lines count from 1 here, so +0 is taken as +1.
            pager.startLine = std::max<uint64_t>(*line, 1);
        } else if (command == "/") {
            // The pattern branch above wants more than the slash, so a bare "+/" comes down to
            // this message of its own.
            Fail("'+/' needs a pattern: +/PATTERN");
        } else {
            Fail("unknown start command '" + std::string(argument) +
                 "' (+G, +NUMBER, +/PATTERN or +F)");
        }
    }

    Arguments parsed_;
};

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& arguments, std::string_view environment) {
    return Parser().Parse(arguments, environment);
}

// Lists each option's letter form, where it has one, before its long form, in table order: -h,
// --help, --version, --classic and so on.
std::vector<std::string> OptionSpellings() {
    std::vector<std::string> spellings;
    for (const Option& option : kOptions) {
        if (option.letter != 0) spellings.push_back(std::string("-") + option.letter);
        spellings.push_back("--" + std::string(option.name));
    }
    return spellings;
}

std::string VersionLine() {
    return std::string("orvante ") + ORVANTE_VERSION;
}

// Has no line end, so HelpText adds one.
std::string UsageLine() {
    return "usage: orvante [--help | --version] [OPTION]... [+COMMAND] [--] [FILE]...";
}

// manualPlace is where the installed manual was found, or empty when there is none; it is only
// printed, not looked up.
std::string HelpText(const std::string& manualPlace) {
    std::string text = UsageLine() + "\n";
    text +=
        "\n"
        "ORVANTE, the text file viewing and printing utility: a full-screen viewer\n"
        "with search and printing, in the 80 x 25 colour text of a PC.\n"
        "\n"
        "With FILE it starts in the viewer on that file, which fills the terminal\n"
        "and follows its size, and Escape leads to the 80 x 25 main menu with FILE\n"
        "as the current file. Several FILEs (- among them for standard input) are\n"
        "all looked at first, then shown one at a time from the first: :n and :p\n"
        "go to the next and previous one where it was left, and copied in turn\n"
        "when standard output is not a terminal. Without FILE it starts with its\n"
        "splash screen and main menu.\n"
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
        "  -F, --quit-if-one-screen\n"
        "                 a text that fits the 76 x 18 window is written to the\n"
        "                 terminal as it is, as cat would, and the program ends\n"
        "  -X, --no-alternate-screen, --no-init\n"
        "                 leave the last screen on the terminal; without it a\n"
        "                 start on FILE or a stream uses the alternate screen, and\n"
        "                 the shell's lines come back when the program ends\n"
        "  -f, --follow   start at the end and follow the text as it grows (as F\n"
        "                 in the viewer does; a key that moves the window stops it,\n"
        "                 End takes it up again)\n"
        "  --follow-name  following goes by the file's name: a file replaced under\n"
        "                 it (a rotated log) is opened again and followed\n"
        "  -i, --ignore-case\n"
        "                 searches for a pattern ignore case unless it holds an\n"
        "                 upper-case letter (the default)\n"
        "  -I, --IGNORE-CASE\n"
        "                 searches for a pattern always ignore case\n"
        "  -K, --quit-on-intr\n"
        "                 Ctrl+C ends the program, exit status 2\n"
        "  -e, --quit-at-eof\n"
        "                 moving on past the end a second time ends the program\n"
        "  -E, --QUIT-AT-EOF\n"
        "                 reaching the end ends the program\n"
        "  -R -r -S -s -M -m -N -n -~ and their long forms (--RAW-CONTROL-CHARS,\n"
        "  --raw-control-chars, --chop-long-lines, --squeeze-blank-lines,\n"
        "  --LONG-PROMPT, --long-prompt, --LINE-NUMBERS, --line-numbers, --tilde)\n"
        "                 are taken, as the programs that call a pager pass them,\n"
        "                 and change nothing\n"
        "  +G             start at the end of the text\n"
        "  +NUMBER        start with line NUMBER at the top of the window\n"
        "  +/PATTERN      start at the first line that matches PATTERN\n"
        "  +F             start at the end and follow the text as it grows\n"
        "  --             the next argument is FILE, even when it begins with '-'\n"
        "                 or '+'\n"
        "Single letters may be joined (-FRX); -+LETTER puts an option back to its\n"
        "default. The environment variable ORVANTE holds options read before the\n"
        "command line's, blank-separated (ORVANTE='-R -i', or FRX as pagers read\n"
        "theirs); the command line wins.\n"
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
        "  pager       started on FILE or a stream, the viewer also takes: q, Q, ZZ\n"
        "              quit at once; space, f, z, Ctrl+F, Ctrl+V a page down; b, w,\n"
        "              Ctrl+B, Alt+V a page up; j, e, Enter, Ctrl+N, Ctrl+E a line\n"
        "              down; k, y, Ctrl+P, Ctrl+Y a line up; d, Ctrl+D, u, Ctrl+U\n"
        "              half a page down, up; g, <, Alt+< the first line; G, >,\n"
        "              Alt+> the last; NUMBER g or G line NUMBER at the top; NUMBER\n"
        "              % or p that percent into the file (typed digits show in the\n"
        "              bottom border, Escape cancels them); Alt+Right, ESC ) and\n"
        "              Alt+Left, ESC ( half a page right and left; :n, :p the next\n"
        "              and previous FILE; F follow the end as the text grows (a key\n"
        "              that moves the window stops it, End or G takes it up again);\n"
        "              / and ? search for a pattern (below), n and N again the same\n"
        "              and the other way; h, H a list of these keys; Ctrl+L, r draw\n"
        "              the screen again\n"
        "\n"
        "Started on FILE or a stream, / and ? search forward from the window's top\n"
        "line and backward from the line above it for a regular expression (PCRE2),\n"
        "in the text the lines show; n and N search for it again in the same and\n"
        "the other direction from the last match. Up in the pattern's box recalls\n"
        "the last pattern. Letters match without regard to case unless the pattern\n"
        "holds a capital (-I: always). A match is shown as F3 shows one.\n"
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
        "copy fails, 2 for a wrong command line (and Ctrl+C with -K), 70 after an\n"
        "internal error or when memory runs out, 255 after an error it reports.\n"
        "\n"
        "The menu's \"ORVANTE User Manual\" shows ORVA4.DOC from the current folder\n"
        "when it holds one, else the installed copy";
    // The long literal stops in mid-sentence after "installed copy", without a full stop or line
    // end, and this line finishes it: either with the note that none was found, or with a colon
    // and the place on a line of its own. A change to the literal's last words has to suit both
    // endings.
    text += manualPlace.empty() ? " (none was found).\n" : ":\n  " + manualPlace + "\n";
    text += "The manual page: man orvante.\n";
    return text;
}

}  // namespace orvante
