// The real program in tmux on a file large enough that End reads it on the
// host's other processors: the last page shows the file's last lines, and
// going back up a page past a long line shows the lines before it. On a file
// not yet indexed End shows the last page found from the file's end at once,
// the keys near it answer from there, and a search waits for the index.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "headless/host_temp_folder.h"
#include "manual_folder.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

std::string WindowRow(const PaneCapture& c, int r) {
    return c.Text(3 + r, 3, 76);
}

TEST(LargeFileFlow, EndShowsTheLastLinesOfAFileReadInSegments) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    HostTempFolder folder;
    // About 12 MB: numbered lines, a line of 3 MB of x half way (over
    // several segments), then more numbered lines, the last without an end.
    std::vector<std::string> lines;
    for (int i = 1; i <= 150'000; ++i)
        lines.push_back("Line " + std::to_string(i) +
                        " of the large file, with some words after it");
    lines.push_back(std::string(3'000'000, 'x'));
    for (int i = 150'001; i <= 210'000; ++i)
        lines.push_back("Line " + std::to_string(i) + (i % 3 == 0 ? "\tand a tab" : " plain"));
    {
        std::ofstream out(folder.Root() / "LARGE.TXT", std::ios::binary);
        for (size_t k = 0; k < lines.size(); ++k)
            out << lines[k] << (k + 1 < lines.size() ? (k % 2 == 0 ? "\r\n" : "\n") : "");
    }
    const auto expanded = [](std::string line) {
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t'))
            line.replace(tab, 1, std::string(8 - tab % 8, ' '));
        return Padded(line.substr(0, 76), 76);
    };

    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.arguments = {"LARGE.TXT"};
    options.workingDirectory = folder.Root();
    TmuxSession session(options);
    std::optional<PaneCapture> shown;
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) { return WindowRow(c, 1) == expanded(lines[0]); }, 10s, &shown))
        << (shown ? shown->Picture() : "");

    session.SendKeys({"End"});
    const size_t n = lines.size();
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) {
            return WindowRow(c, 18) == expanded(lines[n - 1]) &&
                   WindowRow(c, 1) == expanded(lines[n - 18]);
        },
        20s, &shown))
        << shown->Picture();

    // Back to the long line: Home, then down to it with the search.
    session.SendKeys({"Home", "F3"});
    ASSERT_TRUE(session.WaitForText("Enter Search Text:", 10s));
    session.SendBytes("Line 150000 ");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) {
            for (int r = 1; r <= 17; ++r)
                if (WindowRow(c, r) == expanded(lines[149'999]))
                    return WindowRow(c, r + 1) == Padded(std::string(76, 'x'), 76);
            return false;
        },
        20s, &shown))
        << shown->Picture();
}

TEST(LargeFileFlow, EndFromTheTailThenUpPgUpAndASearch) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    HostTempFolder folder;
    // About 64 MB of numbered lines, LF, the last without an end.
    constexpr int kLines = 1'500'000;
    {
        std::ofstream out(folder.Root() / "TAIL.TXT", std::ios::binary);
        for (int i = 1; i <= kLines; ++i)
            out << "Row " << i << " of the tail test, and some words" << (i < kLines ? "\n" : "");
    }
    const auto row = [](int i) {
        return Padded("Row " + std::to_string(i) + " of the tail test, and some words", 76);
    };
    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.arguments = {"TAIL.TXT"};
    options.workingDirectory = folder.Root();
    TmuxSession session(options);
    std::optional<PaneCapture> shown;
    ASSERT_TRUE(session.WaitFor([&](const PaneCapture& c) { return WindowRow(c, 1) == row(1); },
                                10s, &shown))
        << (shown ? shown->Picture() : "");

    // The last page, the thumb on the track's last cell (row 20).
    session.SendKeys({"End"});
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) {
            return WindowRow(c, 18) == row(kLines) && WindowRow(c, 1) == row(kLines - 17) &&
                   c.Text(20, 79, 1) == "\u2666" && c.Text(5, 79, 1) != "\u2666";
        },
        10s, &shown))
        << shown->Picture();
    session.SendKeys({"Up", "PgUp"});
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) {
            return WindowRow(c, 1) == row(kLines - 36) && WindowRow(c, 18) == row(kLines - 19);
        },
        10s, &shown))
        << shown->Picture();
    // A search needs the line numbers: found on the page after the window.
    session.SendKeys({"F3"});
    ASSERT_TRUE(session.WaitForText("Enter Search Text:", 10s));
    session.SendBytes("Row " + std::to_string(kLines - 5) + " ");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) {
            for (int r = 1; r <= 18; ++r)
                if (WindowRow(c, r) == row(kLines - 5)) return true;
            return false;
        },
        20s, &shown))
        << shown->Picture();
    session.SendKeys({"Escape"});
}

}  // namespace
}  // namespace orvante::e2e
