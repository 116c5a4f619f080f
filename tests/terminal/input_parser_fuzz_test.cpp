// Random input for the parser: bytes a terminal might send and bytes it
// never would, cut into random reads that arrive at random times. Whatever
// comes, the parser must not crash, must never leave a sequence pending past
// its deadline, and must give only mouse positions on the screen and only
// keys the BIOS delivers. The seed is fixed, so a failure can be replayed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/mouse_driver.h"
#include "terminal/input_parser.h"

namespace orvante {
namespace {

constexpr int kSessions = 3000;
constexpr int kBytesPerSession = 300;

// One piece of input: a mouse report (SGR, X10 or urxvt, with numbers in
// range or far out of it), a key's sequence, or bytes sequences are made of
// and bytes of any kind, so that most runs are nearly a key or a report.
std::string RandomPiece(std::mt19937& random) {
    const auto number = [&] {
        switch (random() % 4) {
            case 0:
                return std::to_string(random() % 300);
            case 1:
                return std::to_string(random());
            case 2:
                return std::string{};
            default:
                return std::to_string(random() % 30);
        }
    };
    switch (random() % 8) {
        case 0:
            return "\x1b[<" + number() + ";" + number() + ";" + number() +
                   (random() % 2 ? "M" : "m");
        case 1: {
            std::string x10 = "\x1b[M";
            for (int i = 0; i < 3; ++i)
                x10 += static_cast<char>(random());
            return x10;
        }
        case 2:
            return "\x1b[" + number() + ";" + number() + ";" + number() + "M";
        case 3: {
            constexpr std::array<std::string_view, 10> kKeys = {
                "\x1b[A",  "\x1bOP",  "\x1b[1;5D", "\x1b[15;3~", "\x1bO1;5P",
                "\x1b[[B", "\x1b[5^", "\x1bOw",    "\x1b",       "\xc3\xa9"};
            return std::string(kKeys[random() % kKeys.size()]);
        }
        default: {
            constexpr std::string_view kSequenceBytes =
                "\x1b\x1b[[OO<;;0123456789~$^@MmABCDHFPQRSZabcd";
            std::string bytes(1 + random() % 6, '\0');
            for (char& c : bytes) {
                const uint32_t pick = random() % 8;
                if (pick < 5) {
                    c = kSequenceBytes[random() % kSequenceBytes.size()];
                } else if (pick == 5) {
                    c = static_cast<char>(0xC0 + random() % 0x38);  // a UTF-8 lead
                } else {
                    c = static_cast<char>(random());
                }
            }
            return bytes;
        }
    }
}

struct Screen {
    int columns;
    int rows;
};

// How much of each kind came, so that the run is known to reach them.
struct Seen {
    int keys = 0;
    int mouse = 0;
};

// Checks what one call gave; false at the first fault, with the test failed.
bool Plausible(const std::vector<InputEvent>& events, Screen screen, const std::string& input,
               Seen& seen) {
    for (const InputEvent& event : events) {
        if (const auto* key = std::get_if<Keystroke>(&event)) {
            ++seen.keys;
            if (*key == Keystroke{0, 0}) {
                ADD_FAILURE() << "a dropped key was delivered, input "
                              << ::testing::PrintToString(input);
                return false;
            }
            continue;
        }
        const auto& mouse = std::get<MouseState>(event);
        ++seen.mouse;
        const int unit = MouseDriver::kUnitsPerCell;
        const bool onScreen = mouse.x % unit == 0 && mouse.y % unit == 0 &&
                              mouse.x / unit < screen.columns && mouse.y / unit < screen.rows;
        if (!onScreen || (mouse.buttons & ~7u) != 0) {
            ADD_FAILURE() << "mouse " << mouse.buttons << " at " << mouse.x << "," << mouse.y
                          << " on " << screen.columns << " x " << screen.rows << ", input "
                          << ::testing::PrintToString(input);
            return false;
        }
    }
    return true;
}

TEST(InputParserFuzz, RandomBytesInRandomReadsAtRandomTimes) {
    std::mt19937 random(20240104);
    Seen seen;
    constexpr std::array<Screen, 3> kScreens = {{{80, 25}, {80, 24}, {132, 43}}};
    for (int session = 0; session < kSessions; ++session) {
        const Screen screen = kScreens[static_cast<size_t>(session) % kScreens.size()];
        InputParser parser(screen.columns, screen.rows);
        uint64_t now = 0;
        uint64_t lastBytes = 0;
        std::string input;  // what this session fed, for the report
        std::string pending;
        int fed = 0;
        while (fed < kBytesPerSession) {
            // Reads come closer together than the Escape wait, or far apart.
            now += random() % 4 == 0 ? random() % 60000 : random() % 3000;
            if (random() % 5 == 0) {
                if (!Plausible(parser.Expire(now), screen, input, seen)) return;
                if (parser.Deadline() != 0 && parser.Deadline() <= now) {
                    ADD_FAILURE() << "still pending past its deadline, input "
                                  << ::testing::PrintToString(input);
                    return;
                }
            } else {
                // A random cut of what is still to come.
                while (pending.size() < 16)
                    pending += RandomPiece(random);
                const std::string bytes = pending.substr(0, 1 + random() % 12);
                pending.erase(0, bytes.size());
                fed += static_cast<int>(bytes.size());
                input += bytes;
                lastBytes = now;
                if (!Plausible(parser.Feed(bytes, now), screen, input, seen)) return;
            }
            const uint64_t deadline = parser.Deadline();
            // Pending only on bytes that came, and never for longer than the wait.
            if (deadline != 0 && deadline != lastBytes + InputParser::kEscapeTimeoutMicros) {
                ADD_FAILURE() << "deadline " << deadline << " after bytes at " << lastBytes
                              << ", input " << ::testing::PrintToString(input);
                return;
            }
        }
        // Once its time has run out, nothing is left pending.
        const uint64_t end = now + InputParser::kEscapeTimeoutMicros;
        if (!Plausible(parser.Expire(end), screen, input, seen)) return;
        ASSERT_EQ(parser.Deadline(), 0u) << ::testing::PrintToString(input);
    }
    EXPECT_GT(seen.keys, kSessions);
    EXPECT_GT(seen.mouse, kSessions / 10);
}

}  // namespace
}  // namespace orvante
