#include "terminal/input_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/character_rom.h"
#include "platform/scan_codes.h"
#include "platform/utf8.h"

namespace orvante {

namespace {

// The keys that come as sequences, whatever form the terminal uses for them.
enum class NamedKey : uint8_t {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Center,
    BackTab,
};

enum Modifier : uint8_t { kPlain, kShift, kCtrl, kAlt, kModifierCount };

constexpr Keystroke kDropped{0, 0};

// What function 00h gives for a named key, plain and with Shift, Ctrl or Alt.
// A zero pair is a key that only the enhanced function 10h delivers (or none):
// it is dropped. Shift does not change the grey keys.
struct KeyRow {
    NamedKey key;
    std::array<Keystroke, kModifierCount> pairs;
};

constexpr Keystroke Ext(uint8_t scan) {
    return {0, scan};
}
// F1 to F10 (index 0 to 9): each shift state's codes run on from its F1.
constexpr std::array<Keystroke, kModifierCount> FunctionKeys(int index) {
    const auto from = [index](uint8_t f1) { return Ext(static_cast<uint8_t>(f1 + index)); };
    return {from(scan::kF1), from(scan::kShiftF1), from(scan::kCtrlF1), from(scan::kAltF1)};
}

constexpr std::array<KeyRow, 24> kNamedKeys = {{
    {NamedKey::Up, {Ext(scan::kUp), Ext(scan::kUp), kDropped, kDropped}},
    {NamedKey::Down, {Ext(scan::kDown), Ext(scan::kDown), kDropped, kDropped}},
    {NamedKey::Left,
     {Ext(scan::kLeft), Ext(scan::kLeft), Ext(scan::kCtrlLeft), Ext(scan::kAltLeft)}},
    {NamedKey::Right,
     {Ext(scan::kRight), Ext(scan::kRight), Ext(scan::kCtrlRight), Ext(scan::kAltRight)}},
    {NamedKey::Home, {Ext(scan::kHome), Ext(scan::kHome), Ext(scan::kCtrlHome), kDropped}},
    {NamedKey::End, {Ext(scan::kEnd), Ext(scan::kEnd), Ext(scan::kCtrlEnd), kDropped}},
    {NamedKey::PageUp, {Ext(scan::kPgUp), Ext(scan::kPgUp), Ext(scan::kCtrlPgUp), kDropped}},
    {NamedKey::PageDown, {Ext(scan::kPgDn), Ext(scan::kPgDn), Ext(scan::kCtrlPgDn), kDropped}},
    {NamedKey::Insert, {Ext(scan::kInsert), Ext(scan::kInsert), kDropped, kDropped}},
    {NamedKey::Delete, {Ext(scan::kDelete), Ext(scan::kDelete), kDropped, kDropped}},
    {NamedKey::F1, FunctionKeys(0)},
    {NamedKey::F2, FunctionKeys(1)},
    {NamedKey::F3, FunctionKeys(2)},
    {NamedKey::F4, FunctionKeys(3)},
    {NamedKey::F5, FunctionKeys(4)},
    {NamedKey::F6, FunctionKeys(5)},
    {NamedKey::F7, FunctionKeys(6)},
    {NamedKey::F8, FunctionKeys(7)},
    {NamedKey::F9, FunctionKeys(8)},
    {NamedKey::F10, FunctionKeys(9)},
    {NamedKey::F11, {kDropped, kDropped, kDropped, kDropped}},
    {NamedKey::F12, {kDropped, kDropped, kDropped, kDropped}},
    {NamedKey::Center, {kDropped, kDropped, kDropped, kDropped}},
    {NamedKey::BackTab, {Ext(scan::kTab), Ext(scan::kTab), Ext(scan::kTab), Ext(scan::kTab)}},
}};

// The keys whose sequences carry a number: CSI n ~ and its kin.
constexpr std::array<std::pair<std::string_view, NamedKey>, 20> kNumberedKeys = {{
    {"1", NamedKey::Home}, {"2", NamedKey::Insert}, {"3", NamedKey::Delete},
    {"4", NamedKey::End},  {"5", NamedKey::PageUp}, {"6", NamedKey::PageDown},
    {"7", NamedKey::Home}, {"8", NamedKey::End},    {"11", NamedKey::F1},
    {"12", NamedKey::F2},  {"13", NamedKey::F3},    {"14", NamedKey::F4},
    {"15", NamedKey::F5},  {"17", NamedKey::F6},    {"18", NamedKey::F7},
    {"19", NamedKey::F8},  {"20", NamedKey::F9},    {"21", NamedKey::F10},
    {"23", NamedKey::F11}, {"24", NamedKey::F12},
}};

// The keys whose sequences end in a letter.
constexpr std::array<std::pair<char, NamedKey>, 12> kLetterKeys = {{
    {'A', NamedKey::Up},
    {'B', NamedKey::Down},
    {'C', NamedKey::Right},
    {'D', NamedKey::Left},
    {'H', NamedKey::Home},
    {'F', NamedKey::End},
    {'E', NamedKey::Center},
    {'G', NamedKey::Center},
    {'P', NamedKey::F1},
    {'Q', NamedKey::F2},
    {'R', NamedKey::F3},
    {'S', NamedKey::F4},
}};

// A form of sequence, as the bytes after ESC, one row per form. In a form,
// `_` stands for the modifier parameter (1 + a bit mask: 1 Shift, 2 Alt, 4
// Ctrl, 8 Meta), `#` for a key's number and `?` for a key's letter above;
// the rows are expanded once into every sequence they stand for. A form
// without `_` gives the key with the row's modifier.
struct SequenceForm {
    std::string_view bytes;
    Modifier modifier = kPlain;
    NamedKey key = NamedKey::Center;  // for a form with neither `#` nor `?`
};

constexpr std::array<SequenceForm, 24> kSequenceForms = {{
    // xterm, tmux, PuTTY, the Linux console: the cursor keys and F1 to F4
    // in normal and in application mode, and the numbered keys.
    {"[?"},
    {"[1;_?"},
    {"O?"},
    {"O_?"},  // old xterms: the modifier straight after SS3
    {"O1;_?"},
    {"[#~"},
    {"[#;_~"},
    {"[Z", kPlain, NamedKey::BackTab},
    // The Linux console's F1 to F5.
    {"[[A", kPlain, NamedKey::F1},
    {"[[B", kPlain, NamedKey::F2},
    {"[[C", kPlain, NamedKey::F3},
    {"[[D", kPlain, NamedKey::F4},
    {"[[E", kPlain, NamedKey::F5},
    // rxvt: numbered keys ending in $ ^ @ for Shift, Ctrl and both; Shift
    // and Ctrl with the arrows in lower case.
    {"[#$", kShift},
    {"[#^", kCtrl},
    {"[#@", kCtrl},
    {"[a", kShift, NamedKey::Up},
    {"[b", kShift, NamedKey::Down},
    {"[c", kShift, NamedKey::Right},
    {"[d", kShift, NamedKey::Left},
    {"Oa", kCtrl, NamedKey::Up},
    {"Ob", kCtrl, NamedKey::Down},
    {"Oc", kCtrl, NamedKey::Right},
    {"Od", kCtrl, NamedKey::Left},
}};

// The keypad in application mode, SS3 and a letter: its keys' characters
// and scan codes.
constexpr std::array<std::pair<char, Keystroke>, 17> kKeypad = {{
    {'M', {13, scan::kEnter}},
    {'j', {'*', 55}},
    {'k', {'+', 78}},
    {'l', {',', 83}},
    {'m', {'-', 74}},
    {'n', {'.', 83}},
    {'o', {'/', 53}},
    {'p', {'0', 82}},
    {'q', {'1', 79}},
    {'r', {'2', 80}},
    {'s', {'3', 81}},
    {'t', {'4', 75}},
    {'u', {'5', 76}},
    {'v', {'6', 77}},
    {'w', {'7', 71}},
    {'x', {'8', 72}},
    {'y', {'9', 73}},
}};

// Scan codes of the US keyboard for the printable ASCII characters (shifted
// characters share their key's code), from 20h to 7Eh.
constexpr std::array<uint8_t, 95> kPrintableScans = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,  //  !"#$%&'()*+,-./
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10,                          // 0-9
    39, 39, 51, 13, 52, 53, 3,                                       // :;<=>?@
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,              // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,              // N-Z
    26, 43, 27, 7,  12, 41,                                          // [\]^_`
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,              // a-m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,              // n-z
    26, 43, 27, 41,                                                  // {|}~
};

uint8_t ScanOf(uint8_t printable) {
    return kPrintableScans[printable - 0x20];
}

// Control bytes: Ctrl+letters with their letter's scan code, except the keys
// that send the same bytes (Backspace, Tab, Enter).
std::optional<Keystroke> ControlKey(uint8_t byte) {
    switch (byte) {
        case 0x00:
            return Ext(3);  // Ctrl+2 (Ctrl+@, Ctrl+Space)
        case 0x08:
        case 0x7F:
            return Keystroke{8, scan::kBackspace};
        case 0x09:
            return Keystroke{9, scan::kTab};
        case 0x0D:
            return Keystroke{13, scan::kEnter};
        case 0x1C:
            return Keystroke{0x1C, 43};  // Ctrl+Backslash
        case 0x1D:
            return Keystroke{0x1D, 27};  // Ctrl+]
        case 0x1E:
            return Keystroke{0x1E, 7};  // Ctrl+6
        case 0x1F:
            return Keystroke{0x1F, 12};  // Ctrl+-
        default:
            break;
    }
    if (byte >= 1 && byte <= 26)
        return Keystroke{byte, ScanOf(static_cast<uint8_t>('a' + byte - 1))};
    return std::nullopt;
}

// Alt with a character: letters and the top row give their extended codes.
// Shift does not change an Alt key, so a shifted top-row character (Alt+(,
// which is Alt+Shift+9) gives the code of its key (Alt+9).
std::optional<Keystroke> AltKey(uint8_t byte) {
    constexpr std::string_view kShiftedTopRow = "!@#$%^&*()";
    if (byte >= 'a' && byte <= 'z') return Ext(ScanOf(byte));
    if (byte >= 'A' && byte <= 'Z') return Ext(ScanOf(byte));
    if (const size_t at = kShiftedTopRow.find(static_cast<char>(byte));
        at != std::string_view::npos)
        byte = static_cast<uint8_t>(at == 9 ? '0' : '1' + at);
    // The enhanced keyboard's Alt+, and Alt+. (with Shift, Alt+< and Alt+>).
    if (byte == ',' || byte == '<') return Ext(scan::kAltComma);
    if (byte == '.' || byte == '>') return Ext(scan::kAltPeriod);
    if (byte >= '1' && byte <= '9') return Ext(static_cast<uint8_t>(120 + byte - '1'));
    if (byte == '0') return Ext(129);
    if (byte == '-' || byte == '_') return Ext(130);
    if (byte == '=' || byte == '+') return Ext(131);
    return std::nullopt;
}

// The terminal's modifier parameter is 1 + a bit mask (1 Shift, 2 Alt, 4 Ctrl).
// The BIOS looks at Alt first, then Ctrl, then Shift.
Modifier ModifierOf(int parameter) {
    const int mask = parameter > 1 ? parameter - 1 : 0;
    if (mask & 2) return kAlt;
    if (mask & 4) return kCtrl;
    if (mask & 1) return kShift;
    return kPlain;
}

void EmitNamed(NamedKey key, Modifier modifier, std::vector<InputEvent>& out) {
    for (const auto& row : kNamedKeys) {
        if (row.key != key) continue;
        const Keystroke pair = row.pairs[modifier];
        if (!(pair == kDropped)) out.emplace_back(pair);
        return;
    }
}

Keystroke PairOf(NamedKey key, Modifier modifier) {
    for (const auto& row : kNamedKeys) {
        if (row.key == key) return row.pairs[modifier];
    }
    return kDropped;
}

// Every sequence the forms stand for, and the keystroke it gives (a zero
// pair for a key function 00h does not deliver: known, and swallowed).
using SequenceTable = std::unordered_map<std::string, Keystroke>;

// The form with the placeholder at `at` filled in. Built by appending: g++
// 12 at -O3 warns (-Wrestrict) on a replace here.
std::string Filled(std::string_view form, size_t at, std::string_view with) {
    std::string bytes(form.substr(0, at));
    bytes += with;
    bytes += form.substr(at + 1);
    return bytes;
}

void ExpandModifier(SequenceTable& table, std::string_view form, NamedKey key, Modifier modifier) {
    const size_t at = form.find('_');
    if (at == std::string_view::npos) {
        table.emplace(std::string(form), PairOf(key, modifier));
        return;
    }
    for (int parameter = 1; parameter <= 16; ++parameter) {
        table.emplace(Filled(form, at, std::to_string(parameter)),
                      PairOf(key, ModifierOf(parameter)));
    }
}

SequenceTable ExpandForms() {
    SequenceTable table;
    for (const SequenceForm& form : kSequenceForms) {
        const std::string_view f = form.bytes;
        if (const size_t at = f.find('#'); at != std::string_view::npos) {
            for (const auto& [number, key] : kNumberedKeys) {
                ExpandModifier(table, Filled(f, at, number), key, form.modifier);
            }
        } else if (const size_t letter = f.find('?'); letter != std::string_view::npos) {
            for (const auto& [final, key] : kLetterKeys) {
                ExpandModifier(table, Filled(f, letter, std::string_view(&final, 1)), key,
                               form.modifier);
            }
        } else {
            ExpandModifier(table, f, form.key, form.modifier);
        }
    }
    for (const auto& [final, pair] : kKeypad)
        table.emplace(std::string{'O', final}, pair);
    return table;
}

const SequenceTable& Sequences() {
    static const SequenceTable table = ExpandForms();
    return table;
}

// The parameters of a CSI sequence: numbers split at ';', empty ones 0.
std::vector<int> Parameters(std::string_view text) {
    std::vector<int> values;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find(';', start), text.size());
        int value = 0;
        std::from_chars(text.data() + start, text.data() + end, value);
        values.push_back(value);
        if (end >= text.size()) break;
        start = end + 1;
    }
    return values;
}

bool IsDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

// A character typed as UTF-8 is a key: its code when the code page has it
// above ASCII, else the placeholder that a viewed file shows for it, so that
// what is typed into the search box is found where it is shown. The graphic
// forms of the control codes are not typed as those codes, and a C1 control
// is no key. (What is no character, an overlong form or a surrogate, the
// decoder never gives.)
std::optional<uint8_t> TypedCp437(char32_t codePoint) {
    constexpr uint8_t kPlaceholder = 254;
    if (codePoint < 0xA0) return std::nullopt;
    const auto code = Cp437FromUnicode(codePoint);
    if (!code) return kPlaceholder;
    if (*code >= 128) return code;
    return std::nullopt;
}

constexpr size_t kLongestSequence = 32;

}  // namespace

uint64_t InputParser::Deadline() const {
    if (state_ == State::Ground) return 0;
    return lastByteMicros_ + kEscapeTimeoutMicros;
}

std::vector<InputEvent> InputParser::Expire(uint64_t nowMicros) {
    std::vector<InputEvent> out;
    if (state_ == State::Ground || nowMicros < Deadline()) return out;
    if (state_ == State::Escape) out.emplace_back(Keystroke{27, scan::kEscape});
    if (state_ == State::Ss3 && sequence_.empty()) out.emplace_back(Ext(24));  // Alt+O
    Reset();
    return out;
}

std::vector<InputEvent> InputParser::Feed(std::string_view bytes, uint64_t nowMicros) {
    std::vector<InputEvent> out = Expire(nowMicros);
    if (!bytes.empty()) lastByteMicros_ = nowMicros;
    for (char c : bytes)
        Byte(static_cast<uint8_t>(c), out);
    return out;
}

void InputParser::Byte(uint8_t byte, std::vector<InputEvent>& out) {
    switch (state_) {
        case State::Ground:
            Ground(byte, out);
            return;
        case State::Utf8:
            // A byte that continues no character starts afresh.
            if ((byte & 0xC0) != 0x80) {
                Reset();
                Ground(byte, out);
                return;
            }
            sequence_.push_back(static_cast<char>(byte));
            TakeUtf8(out);
            return;
        case State::Escape:
            if (byte == '[') {
                state_ = State::Csi;
            } else if (byte == 'O') {
                state_ = State::Ss3;
            } else if (byte == 0x1B) {
                out.emplace_back(Keystroke{27, scan::kEscape});  // Escape typed twice
            } else {
                Reset();
                if (auto key = AltKey(byte)) out.emplace_back(*key);
            }
            return;
        case State::X10Mouse:
            sequence_.push_back(static_cast<char>(byte));
            if (sequence_.size() == 3) {
                const int code = static_cast<uint8_t>(sequence_[0]) - 32;
                const int column = static_cast<uint8_t>(sequence_[1]) - 32;
                const int row = static_cast<uint8_t>(sequence_[2]) - 32;
                Reset();
                Mouse(code, column, row, (code & 0x63) == 3, out);
            }
            return;
        case State::LinuxFunction:
            Reset();
            EmitSequence('[', "[", byte, out);
            return;
        case State::Csi:
        case State::Ss3:
            break;
    }

    // Inside a CSI or SS3 sequence.
    if (byte == 0x1B) {  // a new sequence cuts this one off
        Reset();
        state_ = State::Escape;
        return;
    }
    if (byte < 0x20 || byte == 0x7F) {  // not part of any sequence
        Reset();
        Ground(byte, out);
        return;
    }
    if (state_ == State::Csi && sequence_.empty() && byte == '[') {
        state_ = State::LinuxFunction;
        return;
    }
    if (state_ == State::Csi && sequence_.empty() && byte == 'M') {
        state_ = State::X10Mouse;
        return;
    }
    const bool rxvtFinal =
        state_ == State::Csi && byte == '$' && !sequence_.empty() && IsDigits(sequence_);
    if ((byte >= 0x40 && byte <= 0x7E) || rxvtFinal) {
        const State kind = state_;
        if (kind == State::Csi) {
            FinishCsi(byte, out);
        } else {
            FinishSs3(byte, out);
        }
        Reset();
        return;
    }
    if (sequence_.size() < kLongestSequence) sequence_.push_back(static_cast<char>(byte));
}

void InputParser::Ground(uint8_t byte, std::vector<InputEvent>& out) {
    if (byte == 0x1B) {
        state_ = State::Escape;
        return;
    }
    if (byte < 0x20 || byte == 0x7F) {
        if (auto key = ControlKey(byte)) out.emplace_back(*key);
        return;
    }
    if (byte < 0x80) {
        out.emplace_back(Keystroke{byte, ScanOf(byte)});
        return;
    }
    // The start of a UTF-8 character; a stray continuation byte is dropped.
    state_ = State::Utf8;
    sequence_.assign(1, static_cast<char>(byte));
    TakeUtf8(out);
}

void InputParser::TakeUtf8(std::vector<InputEvent>& out) {
    const Utf8Character c =
        DecodeUtf8(reinterpret_cast<const uint8_t*>(sequence_.data()), sequence_.size());
    if (c.kind == Utf8Character::Kind::Truncated) return;  // more bytes to come
    Reset();
    if (c.kind != Utf8Character::Kind::Valid) return;
    if (auto code = TypedCp437(c.codePoint)) out.emplace_back(Keystroke{*code, 0});
}

void InputParser::FinishCsi(uint8_t final, std::vector<InputEvent>& out) {
    const std::string_view body = sequence_;
    if (!body.empty() && body.front() == '<') {  // SGR mouse: < b ; x ; y M or m
        if (final != 'M' && final != 'm') return;
        const auto values = Parameters(body.substr(1));
        if (values.size() != 3) return;
        Mouse(values[0], values[1], values[2], final == 'm', out);
        return;
    }
    if (!IsDigits(body)) return;  // private or intermediate forms: not keys
    const auto values = Parameters(body);
    if (final == 'M' && values.size() == 3) {  // urxvt's decimal mouse: b+32 ; x ; y M
        const int code = values[0] - 32;
        Mouse(code, values[1], values[2], (code & 0x63) == 3, out);
        return;
    }
    EmitSequence('[', body, final, out);
}

void InputParser::FinishSs3(uint8_t final, std::vector<InputEvent>& out) {
    if (!IsDigits(sequence_)) return;
    EmitSequence('O', sequence_, final, out);
}

void InputParser::EmitSequence(char introducer, std::string_view body, uint8_t final,
                               std::vector<InputEvent>& out) {
    std::string bytes(1, introducer);
    bytes.append(body);
    bytes.push_back(static_cast<char>(final));
    const auto it = Sequences().find(bytes);
    // Focus reports, answers and keys not in the table are dropped.
    if (it != Sequences().end() && !(it->second == kDropped)) out.emplace_back(it->second);
}

void InputParser::Mouse(int code, int column, int row, bool release, std::vector<InputEvent>& out) {
    if (code < 0) return;
    const bool motion = (code & 32) != 0;
    const int button = code & 3;
    // Terminal buttons 0, 1, 2 are left, middle, right; the driver's bits are
    // left 1, right 2, middle 4.
    constexpr std::array<uint16_t, 3> bits = {1, 4, 2};
    if (code & 128) {
        // Buttons 8 to 11 have no place in the driver: a move made with one
        // of them held only moves the mouse.
        if (!motion) return;
    } else if (code & 64) {
        // The wheel (buttons 4 to 7) turns a notch at a time: up and down
        // are typed as the arrow keys, sideways is nothing.
        if (motion || release) return;
        if (button == 0) EmitNamed(NamedKey::Up, kPlain, out);
        if (button == 1) EmitNamed(NamedKey::Down, kPlain, out);
        return;
    } else if (release) {
        buttons_ = button == 3 ? 0 : static_cast<uint16_t>(buttons_ & ~bits[button]);
    } else if (motion) {
        // Any-motion reports name the button held, or 3 for none.
        buttons_ = button == 3 ? 0 : static_cast<uint16_t>(buttons_ | bits[button]);
    } else if (button != 3) {
        buttons_ = static_cast<uint16_t>(buttons_ | bits[button]);
    }
    column = std::clamp(column, 1, columns_);
    row = std::clamp(row, 1, rows_);
    const MouseState state{buttons_,
                           static_cast<uint16_t>((column - 1) * MouseDriver::kUnitsPerCell),
                           static_cast<uint16_t>((row - 1) * MouseDriver::kUnitsPerCell)};
    if (mouseReported_ && state == lastMouse_) return;
    lastMouse_ = state;
    mouseReported_ = true;
    out.emplace_back(state);
}

}  // namespace orvante
