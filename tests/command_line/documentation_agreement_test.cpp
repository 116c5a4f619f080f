// The keys and exit statuses that --help, the manual page and README tell
// of, held against one list, so that the three say the same: each names
// every key of a place in its part for that place, no key combination the
// list lacks there, and exactly the list's exit statuses. A key or status
// that is added goes into the list and into all three. Every option the
// command line takes is named in each of them too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_line/arguments.h"

namespace orvante::testing {
namespace {

// Where keys are read, the heading of its part in each text, and its keys.
struct Place {
    const char* help;    // the entry of --help's "Keys:" that begins so
    const char* manual;  // the manual page's subsection under KEYS
    const char* readme;  // the row of README's table of keys that begins so
    std::vector<std::string> keys;
};

const std::vector<Place> kPlaces = {
    {"main menu", "Main menu", "main menu", {"Up", "Down", "Home", "End", "PgUp", "PgDn"}},
    {"viewer",
     "Viewer",
     "viewer",
     {"Up", "Down", "PgUp", "PgDn", "Home", "End", "Left", "Right", "Ctrl+Left", "F3", "Escape"}},
    {"file list", "File list", "file list", {"Up", "Down", "Left", "Right"}},
    {"line input",
     "Line input",
     "line input",
     {"Left", "Right", "Home", "End", "Ins", "Del", "Backspace", "Ctrl+Left", "Ctrl+Right",
      "Ctrl+End", "Escape", "Enter", "Ctrl+C"}},
    {"search box",
     "Search box",
     "search box",
     {"Left", "Right", "Home", "End", "Ins", "Del", "Backspace", "Alt+C", "Alt+R", "Enter",
      "Escape"}},
    {"mouse wheel", "Mouse", "anywhere", {"Up", "Down"}},
    {"pager",
     "Pager keys",
     "pager start",
     {"q",      "Q",         "ZZ",       "space", "f",      "z",     "Ctrl+F", "Ctrl+V", "b",
      "w",      "Ctrl+B",    "Alt+V",    "j",     "e",      "Enter", "Ctrl+N", "Ctrl+E", "k",
      "y",      "Ctrl+P",    "Ctrl+Y",   "d",     "Ctrl+D", "u",     "Ctrl+U", "g",      "G",
      "NUMBER", "p",         "ESC",      "n",     "h",      "H",     "Ctrl+L", "r",      "Alt+<",
      "Alt+>",  "Alt+Right", "Alt+Left", "F",     "N"}},
};

const std::set<int> kExitStatuses = {0, 1, 2, 70, 255};

// One of the three texts, cut into the parts the list is held against.
struct Document {
    std::string name;
    std::string text;  // all of it, for failure messages
    std::optional<std::string> (*keysOf)(const Document&, const Place&);
    std::string statusPart;  // where it tells the exit statuses
    std::set<int> statuses;  // those it tells there
};

std::string ReadSourceFile(const std::string& relative) {
    const char* root = std::getenv("ORVANTE_SOURCE_DIR");
    if (root == nullptr) throw std::runtime_error("ORVANTE_SOURCE_DIR is not set");
    std::ifstream in(std::string(root) + "/" + relative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + relative);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The words of a text; a key combination such as Ctrl+Left or Alt+< is one
// word.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    static const std::regex word("[A-Za-z0-9+]+[<>]?");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word);
         it != std::sregex_iterator(); ++it)
        words.push_back(it->str());
    return words;
}

bool IsCombination(const std::string& word) {
    return StartsWith(word, "Ctrl+") || StartsWith(word, "Alt+") || StartsWith(word, "Shift+");
}

// --help: an entry of "Keys:" is a line of two blanks and its heading, and
// the lines under it indented further.
std::optional<std::string> HelpKeys(const Document& d, const Place& p) {
    const std::vector<std::string> lines = Lines(d.text);
    auto at = std::find(lines.begin(), lines.end(), "Keys:");
    for (; at != lines.end() && !at->empty(); ++at) {
        if (!StartsWith(*at, std::string("  ") + p.help + " ")) continue;
        std::string part = at->substr(2 + std::string(p.help).size());
        for (++at; at != lines.end() && StartsWith(*at, "   "); ++at)
            part += " " + *at;
        return part;
    }
    return std::nullopt;
}

// The manual page's source as the text man shows: requests dropped, the
// arguments of the font requests (.B, .BR and their kin) joined as groff
// joins them, escapes for a dash and a backslash undone.
std::string ManualText(const std::string& source) {
    std::string text;
    for (std::string line : Lines(source)) {
        for (size_t at; (at = line.find("\\-")) != std::string::npos;)
            line.replace(at, 2, "-");
        for (size_t at; (at = line.find("\\e")) != std::string::npos;)
            line.replace(at, 2, "\\");
        if (line.empty() || line[0] != '.') {
            text += line + "\n";
            continue;
        }
        const std::string request = line.substr(1, line.find(' ') - 1);
        std::vector<std::string> arguments;
        for (size_t at = request.size() + 1; at < line.size();) {
            if (line[at] == ' ') {
                ++at;
            } else if (line[at] == '"') {
                const size_t end = line.find('"', at + 1);
                arguments.push_back(line.substr(at + 1, end - at - 1));
                at = end == std::string::npos ? line.size() : end + 1;
            } else {
                const size_t end = std::min(line.find(' ', at), line.size());
                arguments.push_back(line.substr(at, end - at));
                at = end;
            }
        }
        static const std::set<std::string> kAlternating = {"BR", "RB", "IR", "RI", "BI", "IB"};
        static const std::set<std::string> kShown = {"B", "I", "SH", "SS"};
        const bool alternating = kAlternating.count(request) != 0;
        std::string joined;
        for (const std::string& argument : arguments)
            joined += (joined.empty() || alternating ? "" : " ") + argument;
        if (request == "SH" || request == "SS") {
            text += "." + request + " " + joined + "\n";
        } else if (alternating || kShown.count(request) != 0) {
            text += joined + "\n";
        }
    }
    return text;
}

// The manual page's lines from a heading (".SH KEYS", ".SS Viewer") to the
// next heading of its level or above.
std::optional<std::string> ManualPart(const std::string& text, const std::string& heading) {
    const std::vector<std::string> lines = Lines(text);
    auto at = std::find(lines.begin(), lines.end(), heading);
    if (at == lines.end()) return std::nullopt;
    const bool subsection = StartsWith(heading, ".SS ");
    std::string part;
    for (++at; at != lines.end(); ++at) {
        if (StartsWith(*at, ".SH ") || (subsection && StartsWith(*at, ".SS "))) break;
        part += *at + "\n";
    }
    return part;
}

std::optional<std::string> ManualKeys(const Document& d, const Place& p) {
    const auto keys = ManualPart(d.text, ".SH KEYS");
    if (!keys) return std::nullopt;
    return ManualPart(*keys, std::string(".SS ") + p.manual);
}

// README: the rows of the table under "## Keys", "| where | keys |".
std::optional<std::string> ReadmeKeys(const Document& d, const Place& p) {
    const std::vector<std::string> lines = Lines(d.text);
    auto at = std::find(lines.begin(), lines.end(), "## Keys");
    for (; at != lines.end(); ++at) {
        if (!StartsWith(*at, std::string("| ") + p.readme)) continue;
        const size_t keys = at->find('|', 1);
        return keys == std::string::npos ? std::string() : at->substr(keys + 1);
    }
    return std::nullopt;
}

// README tells the statuses in the paragraph of "Run it" that speaks of the
// exit code.
std::string ReadmeStatusPart(const std::string& readme) {
    const size_t section = readme.find("## Run it");
    const size_t code = readme.find("exit code", section);
    if (section == std::string::npos || code == std::string::npos) return {};
    const size_t begin = readme.rfind("\n\n", code);
    return readme.substr(begin, readme.find("\n\n", code) - begin);
}

// In prose: "with exit code 1", "end with 0".
std::set<int> ReadmeStatuses(const std::string& paragraph) {
    std::set<int> statuses;
    static const std::regex told("(code|with) ([0-9]+)\\b");
    for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), told);
         it != std::sregex_iterator(); ++it)
        statuses.insert(std::stoi((*it)[2].str()));
    return statuses;
}

std::string HelpStatuses(const std::string& help) {
    const size_t begin = help.find("Exit status:");
    if (begin == std::string::npos) return {};
    return help.substr(begin, help.find("\n\n", begin) - begin);
}

std::set<int> Numbers(const std::string& text) {
    std::set<int> numbers;
    for (const std::string& word : Words(text)) {
        if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
            numbers.insert(std::stoi(word));
    }
    return numbers;
}

std::vector<Document> TheThree() {
    const std::string help = HelpText("");
    const std::string manual = ManualText(ReadSourceFile("doc/orvante.1.in"));
    const std::string readme = ReadSourceFile("README.md");
    const std::string helpStatuses = HelpStatuses(help);
    const std::string manualStatuses = ManualPart(manual, ".SH EXIT STATUS").value_or("");
    const std::string readmeStatuses = ReadmeStatusPart(readme);
    return {
        {"--help", help, HelpKeys, helpStatuses, Numbers(helpStatuses)},
        {"the manual page", manual, ManualKeys, manualStatuses, Numbers(manualStatuses)},
        {"README", readme, ReadmeKeys, readmeStatuses, ReadmeStatuses(readmeStatuses)},
    };
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : ", ") + w;
    return out;
}

TEST(DocumentationAgreement, EachTextNamesTheKeysOfEachPlace) {
    for (const Document& d : TheThree()) {
        for (const Place& p : kPlaces) {
            const std::optional<std::string> part = d.keysOf(d, p);
            if (!part) {
                ADD_FAILURE() << d.name << " has no part for the keys of the " << p.help;
                continue;
            }
            const std::vector<std::string> words = Words(*part);
            std::vector<std::string> lacks, extra;
            for (const std::string& key : p.keys) {
                if (std::find(words.begin(), words.end(), key) == words.end()) lacks.push_back(key);
            }
            for (const std::string& word : words) {
                if (IsCombination(word) &&
                    std::find(p.keys.begin(), p.keys.end(), word) == p.keys.end() &&
                    std::find(extra.begin(), extra.end(), word) == extra.end())
                    extra.push_back(word);
            }
            EXPECT_TRUE(lacks.empty()) << d.name << " lacks " << Joined(lacks)
                                       << " in its part for the " << p.help << ":\n"
                                       << *part;
            EXPECT_TRUE(extra.empty())
                << d.name << " names " << Joined(extra) << " for the " << p.help
                << ", which the list in this test lacks: add it to the list and to the other "
                   "texts, or take it out";
        }
    }
}

TEST(DocumentationAgreement, EachTextNamesExactlyTheExitStatuses) {
    for (const Document& d : TheThree()) {
        const std::set<int>& told = d.statuses;
        std::vector<std::string> lacks, extra;
        for (const int status : kExitStatuses) {
            if (!told.count(status)) lacks.push_back(std::to_string(status));
        }
        for (const int status : told) {
            if (!kExitStatuses.count(status)) extra.push_back(std::to_string(status));
        }
        EXPECT_TRUE(lacks.empty())
            << d.name << " lacks exit status " << Joined(lacks) << " where it tells them:\n"
            << d.statusPart;
        EXPECT_TRUE(extra.empty())
            << d.name << " tells of exit status " << Joined(extra)
            << ", which the list in this test lacks: add it to the list and to the other texts";
    }
}

TEST(DocumentationAgreement, EachTextNamesEveryOptionTheCommandLineTakes) {
    for (const Document& d : TheThree()) {
        std::vector<std::string> lacks;
        for (const std::string& option : OptionSpellings()) {
            // As a word of its own: "-e" is not told by "-E" or "--tilde".
            static const std::regex boundary("[A-Za-z0-9~-]");
            bool told = false;
            for (size_t at = d.text.find(option); at != std::string::npos && !told;
                 at = d.text.find(option, at + 1)) {
                const size_t end = at + option.size();
                const bool before = at > 0 && std::regex_match(d.text.substr(at - 1, 1), boundary);
                const bool after =
                    end < d.text.size() && std::regex_match(d.text.substr(end, 1), boundary);
                told = !before && !after;
            }
            if (!told) lacks.push_back(option);
        }
        EXPECT_TRUE(lacks.empty()) << d.name << " does not name " << Joined(lacks);
    }
}

}  // namespace
}  // namespace orvante::testing
