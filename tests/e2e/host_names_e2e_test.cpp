// Host file names as a user meets them in the real program: UTF-8 names
// shown by their code page 437 glyphs or an alias, an alias that keeps its
// file while names come and go beside it, a folder of 70,000 files, and a
// working directory that cannot be reached.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../dosfile/numbered_files.h"
#include "../platform/deep_folder.h"
#include "../platform/fake_spooler.h"
#include "menu_steps.h"
#include "spooler_on_path.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;
using orvante::testing::FakeSpooler;

class HostNamesE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        spooler.MakeReady();
    }

    // The program with the fake spooler, from the splash to the menu.
    void Start(SessionOptions options) {
        session = StartWithSpooler(spooler, options);
        FromSplashToMenu(*session);
    }
    void StartIn(const std::filesystem::path& folder) {
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.workingDirectory = folder;
        Start(options);
    }
    // "Select File Name", the offer accepted, until the list shows `shown`.
    void OpenTheList(const std::string& shown) {
        session->SendKeys({"Enter"});
        ASSERT_TRUE(session->WaitForText("[Enter To Accept Default]", 5s));
        session->SendKeys({"Enter"});
        ASSERT_TRUE(session->WaitForText(shown, 10s)) << session->Capture().Picture();
    }
    void BackToTheMenu() { ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s)); }
    void View(const std::string& shown) {
        session->SendKeys({"Down", "Enter"});
        ASSERT_TRUE(session->WaitForText(shown, 5s)) << session->Capture().Picture();
    }
    void Print() {
        session->SendKeys({"Down", "Down", "Enter"});
        ASSERT_TRUE(session->WaitForText("Check To Make Sure That You Have", 5s));
        session->SendKeys({"Space"});
        ASSERT_TRUE(session->WaitForText("1 file(s) copied", 10s)) << session->Capture().Picture();
        session->SendKeys({"Space"});
        BackToTheMenu();
    }

    FakeSpooler spooler;
    orvante::testing::TempFolder docs;
    std::unique_ptr<TmuxSession> session;
};

TEST_F(HostNamesE2e, UtfEightNamesAreListedViewedAndPrintedByTheirPcNames) {
    orvante::testing::WriteFile(docs.Root() / "résumé.txt", "the resume\r\n");
    orvante::testing::WriteFile(docs.Root() / "日本語.txt", "japanese\r\n");
    orvante::testing::WriteFile(docs.Root() / "ÆØÅ.txt", "danish\r\n");
    orvante::testing::WriteFile(docs.Root() / "caf\xE9.txt", "latin one\r\n");
    StartIn(docs.Path());
    OpenTheList("4 file(s) found");
    const PaneCapture list = session->Capture();
    EXPECT_EQ(list.Text(10, 8, 12), "CAF_~1.TXT  ");
    EXPECT_EQ(list.Text(11, 8, 12), "résumé.txt  ");  // the é glyph in its one cell
    EXPECT_EQ(list.Text(12, 8, 12), "___~1.TXT   ");
    EXPECT_EQ(list.Text(13, 8, 12), "Æ_Å~1.TXT   ");

    const std::string chosen[][2] = {{"résumé.txt", "the resume"}, {"___~1.TXT", "japanese"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(chosen[i][0]);
        if (i > 0) OpenTheList("4 file(s) found");
        for (int k = 0; k <= i; ++k)
            session->SendKeys({"Down"});
        session->SendKeys({"Enter"});
        BackToTheMenu();
        View(chosen[i][1]);
        // The title, in the viewer's capitals, with the same glyphs.
        const std::string title = i == 0 ? "\\RÉSUMÉ.TXT ]" : "\\___~1.TXT ]";
        EXPECT_TRUE(session->Capture().Contains(title)) << session->Capture().Picture();
        session->SendKeys({"Escape"});
        BackToTheMenu();
        Print();
        EXPECT_EQ(spooler.JobData(i + 1), chosen[i][1] + "\r\n");
    }
}

TEST_F(HostNamesE2e, AChosenAliasKeepsItsFileUntilItHasGone) {
    orvante::testing::WriteFile(docs.Root() / "my report.txt", "the report\r\n");
    StartIn(docs.Path());
    OpenTheList("1 file(s) found");
    ASSERT_EQ(session->Capture().Text(19, 7, 23), "Filename : MYREPO~1.TXT");
    session->SendKeys({"Enter"});
    BackToTheMenu();

    // Sorts before it and would have taken its alias.
    orvante::testing::WriteFile(docs.Root() / "my repo a.txt", "another file\r\n");
    View("the report");
    session->SendKeys({"Escape"});
    BackToTheMenu();
    Print();
    EXPECT_EQ(spooler.JobData(1), "the report\r\n");

    std::filesystem::remove(docs.Root() / "my report.txt");
    View("Opening File Error #30");
    session->SendKeys({"Space"});
    BackToTheMenu();
    OpenTheList("1 file(s) found");
    EXPECT_EQ(session->Capture().Text(19, 7, 23), "Filename : MYREPO~2.TXT");
}

TEST_F(HostNamesE2e, EveryNameOfSeventyThousandCanBeReached) {
    orvante::testing::MakeNumberedFiles(docs.Root(), 1, 70'000);
    StartIn(docs.Path());
    OpenTheList("70000 file(s) found");
    // Right a column at a time to the last name.
    const std::vector<std::string> keys(500, "Right");
    for (int sent = 0; sent < 10'000; sent += 500)
        session->SendKeys(keys);
    ASSERT_TRUE(session->WaitFor(
        [](const PaneCapture& c) { return c.Text(19, 7, 23) == "Filename : F0070000.TXT"; }, 60s))
        << session->Capture().Picture();
    EXPECT_EQ(session->Capture().Text(7, 7, 19), "70000 file(s) found");
}

// The working directory goes, or lies deeper than any host path reaches:
// the dialog says it cannot be reached and listing it says so too.
TEST_F(HostNamesE2e, AWorkingDirectoryThatCannotBeReachedIsNotTheRoot) {
    const auto expectUnreachable = [this] {
        session->SendKeys({"Enter"});
        ASSERT_TRUE(session->WaitForText("(cannot be reached)", 5s))
            << session->Capture().Picture();
        EXPECT_EQ(session->Capture().Text(12, 27, 22), "C: (cannot be reached)");
        session->SendKeys({"Enter"});
        ASSERT_TRUE(session->WaitForText("The files could not be listed in", 5s))
            << session->Capture().Picture();
        const PaneCapture box = session->Capture();
        EXPECT_EQ(box.Text(10, 24, 4), " C: ");
        EXPECT_EQ(box.Text(12, 24, 16), " Path not found.");
        EXPECT_FALSE(box.Contains("file(s) found"));
        session->SendKeys({"Space"});
        BackToTheMenu();
    };
    {
        SCOPED_TRACE("removed");
        std::filesystem::create_directory(docs.Root() / "GOING");
        orvante::testing::WriteFile(docs.Root() / "GOING" / "A.TXT", "a\r\n");
        StartIn(docs.Root() / "GOING");
        std::filesystem::remove_all(docs.Root() / "GOING");
        expectUnreachable();
        session.reset();
    }
    {
        SCOPED_TRACE("deep");
        orvante::testing::DeepFolder deep(docs.Root(), 5114);
        deep.AtTheBottom([] { orvante::testing::WriteFile("A.TXT", "a\r\n"); });
        SessionOptions options;
        options.program = "/bin/bash";  // its cd goes deeper than the path limit
        options.workingDirectory = docs.Root();
        options.arguments = {"-c",
                             "i=0; while [ $i -lt " + std::to_string(deep.Depth()) + " ]; do cd " +
                                 deep.Component() + " || exit 9; i=$((i+1)); done; exec \"$0\"",
                             ORVANTE_BINARY};
        Start(options);
        expectUnreachable();
        session.reset();
    }
}

}  // namespace
}  // namespace orvante::e2e
