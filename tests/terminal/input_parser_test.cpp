/*
 * Feeds the bytes a terminal sends to an InputParser and compares the events that come out with
 * BIOS pairs of character and scan code, or with mouse driver states. The tables give a name, the
 * bytes and the expected events, and Check runs a row through fresh parsers, so no row depends on
 * the one before. Times are plain numbers handed to Feed and Expire, so nothing here sleeps. Table
 * rows run at time 0, where no wait can run out; the tests of the Escape wait drive a parser by
 * hand instead.
 */
#include "terminal/input_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvante {
namespace {

// A key with a character of its own. Both halves are compared, so K('a', 30) and K('A', 30) are
// different keys on one scan code.
Keystroke K(uint8_t character, uint8_t scan) {
    return {character, scan};
}
// A key known by its scan code alone: the character is zero, as the BIOS gives for cursor and
// function keys and for Alt with a letter.
Keystroke X(uint8_t scan) {
    return {0, scan};
}
// Takes column and row counted from 1, as the reports do, and gives driver units, 8 to a cell and
// counted from 0: M(1, 10, 5) is x 72, y 32 with the left button down.
MouseState M(uint16_t buttons, int column, int row) {
    return {buttons, static_cast<uint16_t>((column - 1) * 8), static_cast<uint16_t>((row - 1) * 8)};
}

// Both sides of a comparison go through this text, so a failure prints readable events, and their
// number and order must agree as well as their values. A key of 0/0 still leaves text, so it
// cannot pass for no event.
std::string Describe(const std::vector<InputEvent>& events) {
    std::string text;
    for (const auto& event : events) {
        if (const auto* key = std::get_if<Keystroke>(&event)) {
            text +=
                "key " + std::to_string(key->character) + "/" + std::to_string(key->scan) + "; ";
        } else {
            // What is not a key has to be a mouse state; std::get throws on anything else, which
            // fails the test.
            const auto& mouse = std::get<MouseState>(event);
            text += "mouse " + std::to_string(mouse.buttons) + " at " + std::to_string(mouse.x) +
                    "," + std::to_string(mouse.y) + "; ";
        }
    }
    return text;
}

// The bytes are a std::string so that a row can hold a NUL: Ctrl+Space is std::string(1, '\0'),
// which a plain literal would lose as its end.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<InputEvent> expected;
};

// Each case is fed in one piece, then again one byte at a time: a sequence
// split over reads must give the same keys.
void Check(const Case& c) {
    // No size is given here; the clamping row among the mouse reports counts on 80 columns by 25
    // rows.
    InputParser whole;
    EXPECT_EQ(Describe(whole.Feed(c.bytes, 0)), Describe(c.expected)) << c.name;
    InputParser bytewise;
    std::vector<InputEvent> got;
    for (char byte : c.bytes) {
        // Time stays at 0 for the whole row, so the Escape wait cannot split a sequence. Expire is
        // not called either: a row that ends in a pending sequence would show no event for it.
        auto part = bytewise.Feed(std::string(1, byte), 0);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(Describe(got), Describe(c.expected)) << c.name << " (byte by byte)";
}

// In the modified forms the second parameter is one more than the sum of Shift 1, Alt 2 and Ctrl
// 4. So 1;5D is Ctrl+Left, scan code 115, and 1;7P is Alt and Ctrl together, where Alt wins and
// gives 104, the code of Alt+F1. Shift changes the function keys (F1 goes from 59 to 84) but
// leaves the cursor keys and Insert as they are.
TEST(InputParserTest, SequencesOfTheCommonTerminalsGiveBiosPairs) {
    const std::vector<Case> cases = {
        // xterm and tmux, normal cursor mode
        {"xterm Up", "\x1b[A", {X(72)}},
        {"xterm Down", "\x1b[B", {X(80)}},
        {"xterm Right", "\x1b[C", {X(77)}},
        {"xterm Left", "\x1b[D", {X(75)}},
        {"xterm Home", "\x1b[H", {X(71)}},
        {"xterm End", "\x1b[F", {X(79)}},
        {"Insert", "\x1b[2~", {X(82)}},
        {"Delete", "\x1b[3~", {X(83)}},
        {"PgUp", "\x1b[5~", {X(73)}},
        {"PgDn", "\x1b[6~", {X(81)}},
        {"xterm F1", "\x1bOP", {X(59)}},
        {"xterm F2", "\x1bOQ", {X(60)}},
        {"xterm F3", "\x1bOR", {X(61)}},
        {"xterm F4", "\x1bOS", {X(62)}},
        {"F5", "\x1b[15~", {X(63)}},
        {"F6", "\x1b[17~", {X(64)}},
        {"F9", "\x1b[20~", {X(67)}},
        {"F10", "\x1b[21~", {X(68)}},
        // application cursor mode
        {"SS3 Up", "\x1bOA", {X(72)}},
        {"SS3 Left", "\x1bOD", {X(75)}},
        {"SS3 Home", "\x1bOH", {X(71)}},
        {"SS3 End", "\x1bOF", {X(79)}},
        // modifiers in CSI 1;m form
        {"Ctrl+Left", "\x1b[1;5D", {X(115)}},
        {"Ctrl+Right", "\x1b[1;5C", {X(116)}},
        {"Ctrl+End", "\x1b[1;5F", {X(117)}},
        {"Ctrl+Home", "\x1b[1;5H", {X(119)}},
        {"Ctrl+PgDn", "\x1b[6;5~", {X(118)}},
        {"Ctrl+PgUp", "\x1b[5;5~", {X(132)}},
        {"Shift+Up is Up", "\x1b[1;2A", {X(72)}},
        {"Shift+F1", "\x1b[1;2P", {X(84)}},
        {"Ctrl+F5", "\x1b[15;5~", {X(98)}},
        {"Alt+F10", "\x1b[21;3~", {X(113)}},
        {"Ctrl+Alt+F1 takes Alt", "\x1b[1;7P", {X(104)}},
        {"old xterm Ctrl+F1", "\x1bO5P", {X(94)}},
        {"SS3 with parameters Ctrl+F1", "\x1bO1;5P", {X(94)}},
        {"SS3 with parameters Shift+F4", "\x1bO1;2S", {X(87)}},
        {"Shift+Tab", "\x1b[Z", {X(15)}},
        // tmux and screen, the Linux console, PuTTY
        {"CSI 1~ Home", "\x1b[1~", {X(71)}},
        {"CSI 4~ End", "\x1b[4~", {X(79)}},
        {"console F1", "\x1b[[A", {X(59)}},
        {"console F5", "\x1b[[E", {X(63)}},
        {"PuTTY F1", "\x1b[11~", {X(59)}},
        {"PuTTY F4", "\x1b[14~", {X(62)}},
        // rxvt
        {"rxvt Home", "\x1b[7~", {X(71)}},
        {"rxvt End", "\x1b[8~", {X(79)}},
        {"rxvt Ctrl+Left", "\x1bOd", {X(115)}},
        {"rxvt Ctrl+Right", "\x1bOc", {X(116)}},
        {"rxvt Ctrl+End", "\x1b[8^", {X(117)}},
        {"rxvt Ctrl+PgUp", "\x1b[5^", {X(132)}},
        {"rxvt Shift+Up is Up", "\x1b[a", {X(72)}},
        {"rxvt Shift+Insert is Insert", "\x1b[2$", {X(82)}},
        {"keypad Enter", "\x1bOM", {K(13, 28)}},
        {"keypad 7", "\x1bOw", {K('7', 71)}},
    };
    for (const auto& c : cases)
        Check(c);
}

// An empty expectation asks for two things: no event of 0/0 for the key, and none of the
// sequence's own letters or digits typed as text.
TEST(InputParserTest, KeysFunctionZeroDoesNotDeliverAreDropped) {
    const std::vector<Case> cases = {
        {"F11", "\x1b[23~", {}},         {"F12", "\x1b[24~", {}},
        {"Shift+F12", "\x1b[24;2~", {}}, {"Ctrl+Up", "\x1b[1;5A", {}},
        {"Ctrl+Down", "\x1b[1;5B", {}},  {"rxvt Ctrl+Up", "\x1bOa", {}},
        {"Alt+Up", "\x1b[1;3A", {}},     {"Ctrl+Delete", "\x1b[3;5~", {}},
        {"keypad 5", "\x1b[E", {}},
    };
    for (const auto& c : cases)
        Check(c);
}

// Many rows end in a plain letter, which must come through: it shows that the parser is ready for
// text again after the bytes it threw away. The malformed UTF-8 rows are ones a careless decoder
// would accept: C1 81 works out to 0x41, the letter A, and F4 90 80 80 to 0x110000, one past the
// last code point. E2 98 BA is U+263A, which the code page does draw, but at a control code, so it
// is no key.
TEST(InputParserTest, UnknownSequencesAreSwallowedNotTyped) {
    const std::vector<Case> cases = {
        {"unknown tilde number", "\x1b[99~x", {K('x', 45)}},
        {"paste bracket", "\x1b[200~", {}},
        {"focus in", "\x1b[I", {}},
        {"device attributes answer", "\x1b[?1;2c", {}},
        {"private marker with letter", "\x1b[>0;1A", {}},
        {"overlong parameters", "\x1b[" + std::string(100, '1') + "~q", {K('q', 16)}},
        {"sequence cut by a control byte", "\x1b[1\r", {K(13, 28)}},
        {"sequence cut by a new one", "\x1b[1\x1b[B", {X(80)}},
        {"Alt with punctuation", "\x1b;", {}},
        {"stray UTF-8 continuation",
         "\x80"
         "a",
         {K('a', 30)}},
        {"a C1 control typed as UTF-8", "\xc2\x85x", {K('x', 45)}},
        {"an ASCII letter in two bytes", "\xc1\x81x", {K('x', 45)}},
        {"a surrogate", "\xed\xa0\x80x", {K('x', 45)}},
        // An overlong form of a character the code page has is no key either.
        {"e acute in three bytes", "\xe0\x83\xa9x", {K('x', 45)}},
        {"a code point past U+10FFFF", "\xf4\x90\x80\x80x", {K('x', 45)}},
        {"a character cut off by a letter", "\xe2\x82y", {K('y', 21)}},
        {"the glyph of a control code", "\xe2\x98\xbax", {K('x', 45)}},
    };
    for (const auto& c : cases)
        Check(c);
}

// A control character carries the scan code of its letter, so Ctrl+A is 1/30 beside a's 97/30.
// Enter, Tab and Backspace have codes of their own, which is why \r gives 28 while \n is Ctrl+J
// with 36. Characters outside ASCII have scan code 0, and a character of several bytes must give
// one key, also when its bytes come one at a time.
TEST(InputParserTest, SingleBytesGiveCharacterAndScanCode) {
    const std::vector<Case> cases = {
        {"letter", "a", {K('a', 30)}},
        {"capital shares the scan code", "A", {K('A', 30)}},
        {"digit", "1", {K('1', 2)}},
        {"shifted digit", "!", {K('!', 2)}},
        {"zero", "0", {K('0', 11)}},
        {"space", " ", {K(' ', 57)}},
        {"tilde", "~", {K('~', 41)}},
        {"slash", "/", {K('/', 53)}},
        {"Enter", "\r", {K(13, 28)}},
        {"Tab", "\t", {K(9, 15)}},
        {"Backspace as DEL", "\x7f", {K(8, 14)}},
        {"Backspace as BS", "\x08", {K(8, 14)}},
        {"Ctrl+A", "\x01", {K(1, 30)}},
        {"Ctrl+C", "\x03", {K(3, 46)}},
        {"Ctrl+Z", "\x1a", {K(26, 44)}},
        {"Ctrl+J", "\n", {K(10, 36)}},
        {"Ctrl+Space", std::string(1, '\0'), {X(3)}},
        {"Ctrl+Backslash", "\x1c", {K(0x1C, 43)}},
        {"UTF-8 e acute as CP437", "\xc3\xa9", {K(0x82, 0)}},
        {"UTF-8 pound sign", "\xc2\xa3", {K(0x9C, 0)}},
        // What the code page lacks is typed as the placeholder a viewed
        // file shows for it.
        {"UTF-8 with no CP437 form", "\xe2\x82\xac", {K(0xFE, 0)}},
        {"a Czech r with caron amid letters",
         "vytvo\xc5\x99"
         "en",
         {K('v', 47), K('y', 21), K('t', 20), K('v', 47), K('o', 24), K(0xFE, 0), K('e', 18),
          K('n', 49)}},
        {"a capital A acute",
         "MR\xc3\x81KA",
         {K('M', 50), K('R', 19), K(0xFE, 0), K('K', 37), K('A', 30)}},
        {"a character of four bytes", "\xf0\x9f\x98\x80", {K(0xFE, 0)}},
        {"text after a sequence", "\x1b[Ax", {X(72), K('x', 45)}},
    };
    for (const auto& c : cases)
        Check(c);
}

// Alt with the digit row runs from 120 for 1 to 129 for 0, then 130 and 131 for the two keys after
// it. Alt+( is found through its key, 9, and so gives 128.
TEST(InputParserTest, AltIsAnEscapePrefix) {
    const std::vector<Case> cases = {
        {"Alt+C",
         "\x1b"
         "c",
         {X(46)}},
        {"Alt+R", "\x1br", {X(19)}},
        {"Alt+X", "\x1bx", {X(45)}},
        {"Alt+Shift+X", "\x1bX", {X(45)}},
        {"Alt+1",
         "\x1b"
         "1",
         {X(120)}},
        {"Alt+0",
         "\x1b"
         "0",
         {X(129)}},
        {"Alt+=", "\x1b=", {X(131)}},
        // Shift does not change an Alt key: Alt+( is Alt+Shift+9, so Alt+9.
        {"Alt+( (ESC ( as less sends it)", "\x1b(", {X(128)}},
        {"Alt+) (ESC ) as less sends it)", "\x1b)", {X(129)}},
        {"Alt+!", "\x1b!", {X(120)}},
        {"Alt+_", "\x1b_", {X(130)}},
        {"Alt++", "\x1b+", {X(131)}},
        // The enhanced keyboard's own, which only its functions deliver.
        {"Alt+<", "\x1b<", {X(0x33)}},
        {"Alt+,", "\x1b,", {X(0x33)}},
        {"Alt+>", "\x1b>", {X(0x34)}},
        {"Alt+Right", "\x1b[1;3C", {X(0x9D)}},
        {"Alt+Left", "\x1b[1;3D", {X(0x9B)}},
    };
    for (const auto& c : cases)
        Check(c);
}

// The deadline is the time of the byte plus the wait: one microsecond earlier gives nothing, the
// exact time gives the key. After that the deadline is 0 and a later Expire must not deliver
// Escape again.
TEST(InputParserTest, LoneEscapeIsTheKeyOnceItsTimeRunsOut) {
    InputParser parser;
    EXPECT_TRUE(parser.Feed("\x1b", 1000).empty());
    EXPECT_EQ(parser.Deadline(), 1000 + InputParser::kEscapeTimeoutMicros);
    EXPECT_TRUE(parser.Expire(1000 + InputParser::kEscapeTimeoutMicros - 1).empty());
    EXPECT_EQ(Describe(parser.Expire(1000 + InputParser::kEscapeTimeoutMicros)),
              Describe({K(27, 1)}));
    EXPECT_EQ(parser.Deadline(), 0u);
    EXPECT_TRUE(parser.Expire(1'000'000).empty());
}

TEST(InputParserTest, EscapeFollowedInTimeStartsASequence) {
    InputParser parser;
    EXPECT_TRUE(parser.Feed("\x1b", 0).empty());
    // The next byte comes 20,000 microseconds after this one but 30,000 after the Escape. With the
    // tests below, that needs a wait between 20,000 and 30,000 microseconds; a change of
    // kEscapeTimeoutMicros beyond these bounds breaks them.
    EXPECT_TRUE(parser.Feed("[", 10'000).empty());
    // The wait counts from the last byte, so a slow link still gets its key.
    EXPECT_EQ(Describe(parser.Feed("A", 30'000)), Describe({X(72)}));
}

// Feed looks at the time before it takes the byte: the Escape that has run out is delivered first,
// in the same call as the x, so a caller that reads before it calls Expire does not get Alt+X by
// mistake.
TEST(InputParserTest, LateBytesAfterEscapeAreKeysOfTheirOwn) {
    InputParser parser;
    EXPECT_TRUE(parser.Feed("\x1b", 0).empty());
    EXPECT_EQ(Describe(parser.Feed("x", 30'000)), Describe({K(27, 1), K('x', 45)}));

    // A second Escape settles the first one at once and starts a wait of its own; the two do not
    // combine into an Alt key.
    InputParser twice;
    EXPECT_EQ(Describe(twice.Feed("\x1b\x1b", 0)), Describe({K(27, 1)}));
    EXPECT_EQ(Describe(twice.Expire(30'000)), Describe({K(27, 1)}));
}

// A CSI sequence cut short gives no key, and the parser must forget it: the A that comes later is
// the letter, not the end of a cursor key. ESC O differs, since it is complete as Alt+O, scan code
// 24.
TEST(InputParserTest, UnfinishedSequenceIsDroppedWhenItsTimeRunsOut) {
    InputParser csi;
    EXPECT_TRUE(csi.Feed("\x1b[1;", 0).empty());
    EXPECT_TRUE(csi.Expire(30'000).empty());
    EXPECT_EQ(Describe(csi.Feed("A", 31'000)), Describe({K('A', 30)}));

    InputParser ss3;  // ESC O with nothing after it was Alt+O
    EXPECT_TRUE(ss3.Feed("\x1bO", 0).empty());
    EXPECT_EQ(Describe(ss3.Expire(30'000)), Describe({X(24)}));
}

// The reports number left, middle and right 0, 1 and 2, while the driver has bits 1, 4 and 2 for
// them, so SGR button 1 becomes 4. Added to the button are 4 for Shift, 16 for Ctrl, 32 for motion
// and 64 for the wheel: 80 is the wheel up with Ctrl, 35 a move with no button. X10 adds 32 to all
// three numbers, urxvt to the button only. Held buttons carry over between reports, so a row has
// to list its presses and releases in order.
TEST(InputParserTest, MouseReportsBecomeDriverStates) {
    const std::string left = "\x1b[<0;10;5M";
    const std::vector<Case> cases = {
        {"SGR left press and release", left + "\x1b[<0;10;5m", {M(1, 10, 5), M(0, 10, 5)}},
        {"SGR right", "\x1b[<2;1;1M", {M(2, 1, 1)}},
        {"SGR middle", "\x1b[<1;1;1M", {M(4, 1, 1)}},
        {"SGR with Shift held", "\x1b[<4;3;3M", {M(1, 3, 3)}},
        {"drag", "\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<32;2;2M", {M(1, 1, 1), M(1, 2, 1), M(1, 2, 2)}},
        {"motion without buttons", "\x1b[<35;3;4M", {M(0, 3, 4)}},
        {"motion within one cell reports once", "\x1b[<35;3;4M\x1b[<35;3;4M", {M(0, 3, 4)}},
        {"two buttons",
         "\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m",
         {M(1, 1, 1), M(3, 1, 1), M(2, 1, 1)}},
        {"wheel up and down are the arrow keys",
         "\x1b[<64;1;1M\x1b[<65;1;1M\x1b[<65;9;9M",
         {X(72), X(80), X(80)}},
        {"the wheel with Ctrl held", "\x1b[<80;1;1M\x1b[<81;1;1M", {X(72), X(80)}},
        {"the sideways wheel is nothing", "\x1b[<66;1;1M\x1b[<67;1;1M", {}},
        {"the wheel leaves the buttons as they are",
         left + "\x1b[<65;10;5M\x1b[<0;10;5m",
         {M(1, 10, 5), X(80), M(0, 10, 5)}},
        {"X10 wheel", "\x1b[M" + std::string{char(32 + 64), char(33), char(33)}, {X(72)}},
        {"buttons 8 to 11 are not left, middle or right",
         "\x1b[<128;1;1M\x1b[<128;1;1m\x1b[<129;2;2M\x1b[<130;3;3M\x1b[<131;4;4M"
         "\x1b[<131;4;4m",
         {}},
        {"a move with button 8 held moves the mouse",
         "\x1b[<128;1;1M\x1b[<160;5;6M\x1b[<128;5;6m",
         {M(0, 5, 6)}},
        {"X10 button 8",
         "\x1b[M" + std::string{char(32 + 128), char(33), char(33)} + "\x1b[M" +
             std::string{char(32 + 131), char(33), char(33)},
         {}},
        {"clamped to the screen", "\x1b[<35;200;90M", {M(0, 80, 25)}},
        {"X10 press and release",
         "\x1b[M" + std::string{char(32), char(32 + 10), char(32 + 5)} + "\x1b[M" +
             std::string{char(32 + 3), char(32 + 10), char(32 + 5)},
         {M(1, 10, 5), M(0, 10, 5)}},
        {"X10 motion",
         "\x1b[M" + std::string{char(32 + 35), char(32 + 4), char(32 + 2)},
         {M(0, 4, 2)}},
        {"urxvt decimal", "\x1b[32;7;8M\x1b[35;7;8M", {M(1, 7, 8), M(0, 7, 8)}},
    };
    for (const auto& c : cases)
        Check(c);
}

}  // namespace
}  // namespace orvante
