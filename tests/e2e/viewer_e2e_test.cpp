// The real program in tmux: the manual from the menu, paged through in the
// viewer, and Escape back to the menu; a UTF-8 file chosen and viewed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "headless/host_temp_folder.h"
#include "manual_folder.h"
#include "menu_steps.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

class ViewerFlow : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        copy_.emplace();
        folder_ = copy_->Root();
        manual_ = copy_->Lines();
        ASSERT_GT(manual_.size(), 40u);
    }

    // Text row r of the viewer's window (rows 4 to 21, columns 3 to 78).
    static std::string WindowRow(const PaneCapture& c, int r) { return c.Text(3 + r, 3, 76); }

    std::optional<ManualFolder> copy_;
    std::filesystem::path folder_;
    std::vector<std::string> manual_;
};

TEST_F(ViewerFlow, ManualPageDownEndAndEscapeBackToTheMenu) {
    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.workingDirectory = folder_;
    TmuxSession session(options);
    ASSERT_TRUE(session.WaitForText("Please Wait", 10s));
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 10s));

    // The fifth entry, the manual.
    session.SendKeys({"End", "Enter"});
    std::optional<PaneCapture> shown;
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) { return WindowRow(c, 1) == Padded(manual_[0], 76); }, 10s,
        &shown))
        << (shown ? shown->Picture() : "");
    {
        const PaneCapture& c = *shown;
        SCOPED_TRACE(c.Picture());
        EXPECT_EQ(c.Text(1, 4, 48), "{Esc = Exit}             ORVANTE(c) USERS MANUAL");
        EXPECT_TRUE(c.Contains("[ ORVA4.DOC ]"));
        EXPECT_TRUE(c.Contains("[F3-Search]"));
        EXPECT_EQ(c.At(3, 2).text, "\u2554");  // the frame's corners
        EXPECT_EQ(c.At(22, 79).text, "\u255D");
        EXPECT_EQ(c.At(4, 79).text, "\u2191");  // the vertical bar's up arrow
        EXPECT_EQ(c.At(10, 3).background, PaneColor::Index(ansi::Blue));
        for (int r = 2; r <= 18; ++r)
            EXPECT_EQ(WindowRow(c, r), Padded(manual_[r - 1], 76)) << r;
        EXPECT_EQ(c.At(2, 1).text, "\u2591");  // the backdrop around the frame
    }

    session.SendKeys({"PgDn"});
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) { return WindowRow(c, 1) == Padded(manual_[18], 76); }, 10s,
        &shown))
        << shown->Picture();

    session.SendKeys({"End"});
    const size_t n = manual_.size();
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) {
            return WindowRow(c, 18) == Padded(manual_[n - 1], 76) &&
                   WindowRow(c, 1) == Padded(manual_[n - 18], 76);
        },
        10s, &shown))
        << shown->Picture();
    // At the end the vertical thumb is on the last cells of the track.
    bool thumbLow = false;
    for (int row = 14; row <= 20; ++row)
        thumbLow |= shown->At(row, 79).text == "\u2666";
    EXPECT_TRUE(thumbLow) << shown->Picture();

    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) {
            return c.Contains("ORVANTE(c) MENU") && !c.Contains("[F3-Search]");
        },
        10s, &shown))
        << shown->Picture();

    // And out: "Exit To DOS" is the fourth entry.
    session.SendKeys({"Home", "Down", "Down", "Down", "Enter"});
    EXPECT_EQ(session.WaitForExit(15s), 0);
}

// A UTF-8 file on the terminal: each character one cell of the PC's code
// page, drawn with that glyph; what the code page lacks, one placeholder a
// character whatever its width on the terminal.
TEST(Utf8ViewerFlow, ACharacterIsOneCellWithItsGlyph) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    HostTempFolder docs;
    docs.Write("CAFE.TXT", "un caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC!\r\n\xC2\xBD \xE2\x94\x80\r\n");
    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.workingDirectory = docs.Root();
    TmuxSession session(options);
    ASSERT_TRUE(session.WaitForText("Please Wait", 10s));
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 10s));
    SelectTheOnlyFile(session);
    session.SendKeys({"Down", "Enter"});  // "View File On Screen"

    // Text row 1 of the window is screen row 4 from column 3.
    std::optional<PaneCapture> shown;
    ASSERT_TRUE(session.WaitFor([](const PaneCapture& c) { return c.Text(4, 3, 4) == "un c"; }, 10s,
                                &shown))
        << (shown ? shown->Picture() : "");
    const PaneCapture& c = *shown;
    SCOPED_TRACE(c.Picture());
    EXPECT_EQ(c.Text(4, 3, 11), "un caf\u00E9 \u25A0\u25A0!");
    EXPECT_EQ(c.At(4, 9).text, "\u00E9");  // é in the one cell after "caf"
    EXPECT_EQ(c.At(4, 11).text, "\u25A0");
    EXPECT_EQ(c.At(4, 12).text, "\u25A0");
    EXPECT_EQ(c.At(4, 13).text, "!");  // the cell right after the two
    EXPECT_EQ(c.At(4, 9).background, PaneColor::Index(ansi::Blue));
    EXPECT_EQ(c.Text(5, 3, 3), "\u00BD \u2500");
    EXPECT_EQ(c.At(4, 79).text, "\u2191");  // the frame stands where it always does

    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 5s));
    session.SendKeys({"Home", "Down", "Down", "Down", "Enter"});
    EXPECT_EQ(session.WaitForExit(15s), 0);
}

}  // namespace
}  // namespace orvante::e2e
