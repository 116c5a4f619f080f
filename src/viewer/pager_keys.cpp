/*
 * Turns typed keys into pager commands by way of one table, which also yields the help text.
 * TakePagerKey gathers a number and the first key of a two-key command in v.Pager across calls,
 * echoing them in the bottom border, until a key completes a command, fails to, or Escape cancels.
 * It runs nothing itself: the step it returns carries the command and the number to the caller.
 */
#include "viewer/pager_keys.h"

#include <algorithm>
#include <array>

#include "platform/machine.h"
#include "platform/scan_codes.h"
#include "viewer/border_note.h"
#include "viewer/pager_commands.h"
#include "viewer/pattern_commands.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

constexpr char kEscape = 27;
// A number longer than this is not taken further: no file has more lines.
constexpr size_t kLongestNumber = 18;

// Scan codes of the keys that come only with Alt: Alt+V, and Alt+9 and
// Alt+0, which Alt+( and Alt+) give (Shift does not change an Alt key).
constexpr uint8_t kAltV = 0x2F, kAlt9 = 0x80, kAlt0 = 0x81;

// clang-format off
constexpr PagerKey kTable[] = {
    {Char('q'), kNoKey, "q", &kQuitCommand},
    {Char('Q'), kNoKey, "Q", &kQuitCommand},
    {Char('Z'), Char('Z'), "ZZ", &kQuitCommand},
    {Char(' '), kNoKey, "space", &kPageDownCommand},
    {Char('f'), kNoKey, "f", &kPageDownCommand},
    {Char('z'), kNoKey, "z", &kPageDownCommand},
    {Ctrl('F'), kNoKey, "^F", &kPageDownCommand},
    {Ctrl('V'), kNoKey, "^V", &kPageDownCommand},
    {Char('b'), kNoKey, "b", &kPageUpCommand},
    {Char('w'), kNoKey, "w", &kPageUpCommand},
    {Ctrl('B'), kNoKey, "^B", &kPageUpCommand},
    {Extended(kAltV), kNoKey, "Alt+V", &kPageUpCommand},
    {Char('j'), kNoKey, "j", &kLineDownCommand},
    {Char('e'), kNoKey, "e", &kLineDownCommand},
    {Char('\r'), kNoKey, "Enter", &kLineDownCommand},
    {Ctrl('N'), kNoKey, "^N", &kLineDownCommand},
    {Ctrl('E'), kNoKey, "^E", &kLineDownCommand},
    {Char('k'), kNoKey, "k", &kLineUpCommand},
    {Char('y'), kNoKey, "y", &kLineUpCommand},
    {Ctrl('P'), kNoKey, "^P", &kLineUpCommand},
    {Ctrl('Y'), kNoKey, "^Y", &kLineUpCommand},
    {Char('d'), kNoKey, "d", &kHalfDownCommand},
    {Ctrl('D'), kNoKey, "^D", &kHalfDownCommand},
    {Char('u'), kNoKey, "u", &kHalfUpCommand},
    {Ctrl('U'), kNoKey, "^U", &kHalfUpCommand},
    {Char('g'), kNoKey, "g", &kFirstLineCommand, &kLineAtTopCommand},
    {Char('<'), kNoKey, "<", &kFirstLineCommand},
    {Extended(scan::kAltComma), kNoKey, "Alt+<", &kFirstLineCommand},
    {Char('G'), kNoKey, "G", &kLastLineCommand, &kLineAtTopCommand},
    {Char('>'), kNoKey, ">", &kLastLineCommand},
    {Extended(scan::kAltPeriod), kNoKey, "Alt+>", &kLastLineCommand},
    {Char('F'), kNoKey, "F", &kFollowCommand},
    {Char('%'), kNoKey, "%", nullptr, &kPercentCommand},
    {Char('p'), kNoKey, "p", nullptr, &kPercentCommand},
    {Extended(scan::kAltRight), kNoKey, "Alt+Right", &kHalfRightCommand},
    {Extended(kAlt0), kNoKey, "ESC )", &kHalfRightCommand},
    {Extended(scan::kAltLeft), kNoKey, "Alt+Left", &kHalfLeftCommand},
    {Extended(kAlt9), kNoKey, "ESC (", &kHalfLeftCommand},
    {Char(':'), Char('n'), ":n", &kNextFileCommand},
    {Char(':'), Char('p'), ":p", &kPreviousFileCommand},
    {Char('h'), kNoKey, "h", &kHelpCommand},
    {Char('/'), kNoKey, "/", &kSearchForwardCommand},
    {Char('?'), kNoKey, "?", &kSearchBackwardCommand},
    {Char('n'), kNoKey, "n", &kSearchAgainCommand},
    {Char('N'), kNoKey, "N", &kSearchBackAgainCommand},
    {Char('H'), kNoKey, "H", &kHelpCommand},
    {Ctrl('L'), kNoKey, "^L", &kRedrawCommand},
    {Char('r'), kNoKey, "r", &kRedrawCommand},
};
// clang-format on

KeyName NameOf(std::string_view key) {
    // An extended key comes as two bytes, 0 and then its scan code; for the rest the first byte is
    // the character.
    if (key.size() == 2 && key[0] == '\0') return Extended(static_cast<uint8_t>(key[1]));
    return Char(key.empty() ? '\0' : key[0]);
}

bool IsDigit(KeyName key) {
    return key.character >= '0' && key.character <= '9';
}

// What has been typed of a command so far, as the bottom border shows it.
void ShowTyped(Machine& pc, ViewerState& v) {
    // Number and first key are shown in the order typed: 12 and then a colon reads "12:".
    PagerState& p = v.Pager;
    std::string typed = p.Number;
    if (!p.FirstKey.empty()) typed += p.FirstKey;
    if (typed.empty()) {
        ClearBorderNote(pc, v);
    } else {
        ShowBorderNote(pc, v, typed);
    }
}

// The command typed ends (it runs, or it was cancelled): what was typed of
// it goes, and so does its note.
void EndTyped(Machine& pc, ViewerState& v) {
    // Looked at before the clearing below. A command typed without a number or first key leaves
    // the border alone, so another note there is not wiped.
    const bool shown = !v.Pager.Number.empty() || !v.Pager.FirstKey.empty();
    v.Pager.Number.clear();
    v.Pager.FirstKey.clear();
    if (shown) ClearBorderNote(pc, v);
}

// No digits give 0. The 18 digits TakePagerKey lets in at most stay below the int64_t limit of
// about 9.2e18, so the sum cannot overflow.
int64_t NumberOf(const std::string& digits) {
    int64_t n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// A one-key command is looked up with kNoKey as second. The result points into the static table,
// or is null when no row has both keys.
const PagerKey* Row(KeyName first, KeyName second) {
    const auto found = std::find_if(std::begin(kTable), std::end(kTable), [&](const PagerKey& k) {
        return k.first == first && k.second == second;
    });
    return found == std::end(kTable) ? nullptr : found;
}

bool BeginsTwoKeys(KeyName first) {
    return std::any_of(std::begin(kTable), std::end(kTable), [&](const PagerKey& k) {
        return k.first == first && !(k.second == kNoKey);
    });
}

}  // namespace

std::span<const PagerKey> PagerKeys() {
    return kTable;
}

// Tries the key in a fixed order: Escape, a digit of the number, the second key of a pair, the
// first key of a pair, and last a command of its own. The first three returns for Taken leave the
// caller nothing to run.
PagerStep TakePagerKey(Machine& pc, ViewerState& v, std::string_view key) {
    PagerState& p = v.Pager;
    const KeyName name = NameOf(key);
    if (key.size() == 1 && key[0] == kEscape) {
        if (p.Number.empty() && p.FirstKey.empty()) return {};
        EndTyped(pc, v);
        return {PagerStep::Kind::Taken};
    }
    // A digit counts towards the number only before a first key. After a colon, 5 is looked up as
    // a key, matches no row, and drops all that was typed.
    if (p.FirstKey.empty() && IsDigit(name)) {
        // Digits past the limit are swallowed: the number stays as it was.
        if (p.Number.size() < kLongestNumber) p.Number += name.character;
        ShowTyped(pc, v);
        return {PagerStep::Kind::Taken};
    }
    const PagerKey* row = nullptr;
    if (!p.FirstKey.empty()) row = Row(NameOf(p.FirstKey), name);
    // Tested after the pair above, so that a second Z completes ZZ instead of starting it anew. A
    // first key that finds no partner is replaced here: a colon and then Z leaves Z waiting, with
    // the number kept.
    if (row == nullptr && BeginsTwoKeys(name)) {
        p.FirstKey.assign(key);
        ShowTyped(pc, v);
        return {PagerStep::Kind::Taken};
    }
    // The second key of a failed pair still counts by itself: a colon and then q quits.
    if (row == nullptr) row = Row(name, kNoKey);
    // Both are taken before EndTyped empties the digits they come from.
    const bool numbered = !p.Number.empty();
    const int64_t number = NumberOf(p.Number);
    EndTyped(pc, v);
    if (row == nullptr) {
        // Not a pager's key: an extended key is answered as described, a
        // character does nothing.
        return {key.size() == 2 ? PagerStep::Kind::NotMine : PagerStep::Kind::Taken};
    }
    // 12G picks the row's numbered command with 12, while 5j, whose row has none, runs the plain
    // command. A bare % has no plain command and is taken without effect.
    const PagerCommand* command = numbered && row->numbered ? row->numbered : row->command;
    if (command == nullptr) return {PagerStep::Kind::Taken};
    return {PagerStep::Kind::Run, command, number};
}

std::vector<std::string> PagerHelpLines() {
    // Each command once, in the order of its first key, with every key
    // that stands for it; a command after a number is named "N key".
    struct Entry {
        const PagerCommand* command;
        std::string keys;
    };
    std::vector<Entry> entries;
    auto add = [&](const PagerCommand* command, std::string name) {
        if (command == nullptr) return;
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& e) { return e.command == command; });
        // A linear search keeps the entries in table order; g and G thus share one entry for their
        // numbered command, "Ng NG".
        if (found == entries.end()) {
            entries.push_back({command, std::move(name)});
        } else {
            found->keys += ' ';
            found->keys += name;
        }
    };
    for (const PagerKey& k : kTable) {
        add(k.command, std::string(k.name));
        add(k.numbered, "N" + std::string(k.name));
    }
    constexpr size_t kKeysColumn = 16;
    std::vector<std::string> lines;
    for (const Entry& e : entries) {
        std::string line = e.keys;
        // At least one space always parts keys from help: 15 characters of keys are padded to 16,
        // while 20 would become 21 and push the help text right.
        line.resize(std::max(line.size() + 1, kKeysColumn), ' ');
        line += e.command->help;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Sets the flag alone; a number or first key already typed stays.
void SetPagerKeys(Machine& pc, bool on) {
    Viewer(pc).Pager.Keys = on;
}

}  // namespace orvante
