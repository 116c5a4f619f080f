#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvante {

class Machine;
struct ViewerState;

// The keys a pager start answers in the viewer beside the described ones
// (q, space, b, G, 25g ...): one table, a row per key, each row naming the
// command the key stands for. A command is either a described key (Down,
// PgDn, End: the viewer runs it exactly as that key) or one of the pager's
// own (pager_commands.h). A command may take a number typed before its key
// (25g); a command may take two keys (ZZ, :n). Adding a key is adding a row.

// One key as the viewer reads it: a character, or an extended key (character
// 0) by its scan code.
struct KeyName {
    char character = 0;
    uint8_t scan = 0;
    friend constexpr bool operator==(KeyName, KeyName) = default;
};
constexpr KeyName Char(char c) {
    return {c, 0};
}
constexpr KeyName Ctrl(char letter) {
    return {static_cast<char>(letter & 0x1F), 0};
}
constexpr KeyName Extended(uint8_t scan) {
    return {0, scan};
}
constexpr KeyName kNoKey{};

// What a command has to work on; number is what was typed before its key
// (for a command that takes one); attr is the viewer's attribute variable,
// which a search's highlight sets to -1 so that the next redraw keeps it.
struct PagerCall {
    Machine& pc;
    ViewerState& v;
    int64_t number;
    int16_t& attr;
};

// What a key does: the help box's words for it, and the described key it
// stands for (a scan code), or the pager's own routine; and whether it
// leaves the window where it is (help, drawing again), so that following
// the text's end goes on.
struct PagerCommand {
    std::string_view help;
    uint8_t standsFor = 0;
    void (*run)(PagerCall&) = nullptr;
    bool keepsWindow = false;
};

struct PagerKey {
    KeyName first;
    KeyName second;         // kNoKey: a command of one key
    std::string_view name;  // as the help box names it
    const PagerCommand* command;
    const PagerCommand* numbered = nullptr;  // after a number (nullptr: the number is dropped)
};

// The table, in the order the help box lists it.
std::span<const PagerKey> PagerKeys();

// What a key read in the viewer comes to.
struct PagerStep {
    enum class Kind : uint8_t {
        NotMine,  // a described key (or Escape): the viewer answers it as described
        Taken,    // part of a command, or a key that does nothing
        Run,      // command is to run, with number
    };
    Kind kind = Kind::NotMine;
    const PagerCommand* command = nullptr;
    int64_t number = 0;
};

// Takes a key (as ReadKeyNoWait gives it) in the viewer of a pager start.
// Digits build a number, shown in the bottom border until the command
// ends; Escape cancels a number or a first key; a key that ends no command
// cancels them too and does what it does alone.
PagerStep TakePagerKey(Machine& pc, ViewerState& v, std::string_view key);

// The help box's lines: each command with the keys that stand for it.
std::vector<std::string> PagerHelpLines();

// Whether the viewer answers the keys of a pager start, for the whole run.
void SetPagerKeys(Machine& pc, bool on);

}  // namespace orvante
