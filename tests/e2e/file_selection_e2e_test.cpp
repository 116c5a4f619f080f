// Choosing a file as a user does it: the real program in tmux, the
// directory dialog, the file list and the viewer on the chosen file; and a
// directory with nothing to choose.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "../platform/fake_spooler.h"
#include "menu_steps.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

PaneColor Ix(uint32_t i) {
    return PaneColor::Index(i);
}

class FileSelectionE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        for (const char* name : {"ALPHA.TXT", "BETA.TXT", "GAMMA.TXT"}) {
            orvante::testing::WriteFile(docs.Root() / name,
                                        std::string("This is ") + name + "\r\nsecond line\r\n");
        }
        std::filesystem::create_directory(docs.Root() / "EMPTY");
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.workingDirectory = docs.Path();
        session = std::make_unique<TmuxSession>(options);
        FromSplashToMenu(*session);
    }

    void OpenTheDialog() {
        session->SendKeys({"Enter"});  // "Select File Name"
        ASSERT_TRUE(session->WaitForText("[Enter To Accept Default]", 5s))
            << session->Capture().Picture();
    }

    orvante::testing::TempFolder docs;
    std::unique_ptr<TmuxSession> session;
};

TEST_F(FileSelectionE2e, TheChosenFileIsTheOneTheViewerShows) {
    OpenTheDialog();
    const PaneCapture dialog = session->Capture();
    EXPECT_EQ(dialog.Text(10, 16, 34), "   ORVANTE FILE LIST SPECIFICATION");
    EXPECT_EQ(dialog.Text(12, 17, 9), "Current: ");
    // The offer is the current directory of C:, in yellow on black.
    EXPECT_EQ(dialog.Text(12, 27, 3), "C:\\");
    EXPECT_EQ(dialog.At(12, 27).background, Ix(ansi::Black));

    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("3 file(s) found", 5s)) << session->Capture().Picture();
    session->SendKeys({"Down"});
    std::optional<PaneCapture> list;
    ASSERT_TRUE(session->WaitFor(
        [](const PaneCapture& c) { return c.Text(19, 7, 23) == "Filename : BETA.TXT    "; }, 5s,
        &list))
        << session->Capture().Picture();
    EXPECT_EQ(list->Text(10, 8, 12), "ALPHA.TXT   ");
    EXPECT_EQ(list->Text(11, 8, 12), "BETA.TXT    ");
    EXPECT_EQ(list->Text(12, 8, 12), "GAMMA.TXT   ");
    EXPECT_EQ(list->Text(24, 5, 49), "Use cursor keys to select file then press <ENTER>");
    // The highlight is bright white on black; the other names yellow on cyan.
    EXPECT_EQ(list->At(11, 8).background, Ix(ansi::Black));
    EXPECT_EQ(list->At(10, 8).background, Ix(ansi::Cyan));
    EXPECT_EQ(list->At(10, 8).foreground, Ix(11));  // yellow: ANSI's bright brown

    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
    session->SendKeys({"Down", "Enter"});  // "View File On Screen"
    ASSERT_TRUE(session->WaitForText("This is BETA.TXT", 5s)) << session->Capture().Picture();
    // The frame names the file by its path and name.
    EXPECT_TRUE(session->Capture().Contains("\\BETA.TXT ]")) << session->Capture().Picture();
    session->SendKeys({"Escape"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
}

// An empty directory, one that is not there and a drive with no disk each
// say so; the name chosen before is then gone, so View has no file.
TEST_F(FileSelectionE2e, NothingToChooseIsReportedAndLeavesNoCurrentFile) {
    OpenTheDialog();
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("3 file(s) found", 5s));
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));

    struct Case {
        std::string typed;
        std::string heading;
        std::string path;
        std::string reason;  // "" for none
    };
    const Case cases[] = {
        {"empty", "No files found in", " EMPTY\\", ""},
        {"c:\\nowhere", "The files could not be listed in", " C:\\NOWHERE\\", " Path not found."},
        {"a:", "The files could not be listed in", " A:\\", " Drive not ready."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OpenTheDialog();
        session->SendKeys({c.typed, "Enter"});
        ASSERT_TRUE(session->WaitForText(c.heading, 5s)) << session->Capture().Picture();
        const PaneCapture box = session->Capture();
        EXPECT_EQ(box.Text(10, 24, static_cast<int>(c.path.size())), c.path);
        if (!c.reason.empty()) {
            EXPECT_EQ(box.Text(12, 24, static_cast<int>(c.reason.size())), c.reason);
        }
        EXPECT_FALSE(box.Contains("file(s) found"));
        session->SendKeys({"Space"});
        ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
    }

    session->SendKeys({"Down", "Enter"});
    ASSERT_TRUE(session->WaitForText("Opening File Error #30", 5s)) << session->Capture().Picture();
    session->SendKeys({"Space"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
}

}  // namespace
}  // namespace orvante::e2e
