// The program started on a file, as a user starts it from the shell: the
// real binary in tmux shows the file in the viewer without the splash,
// Escape leads to the menu, where the file is the current one for viewing
// and printing; and a terminal that cannot place the cursor is refused.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../platform/fake_spooler.h"
#include "spooler_on_path.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;
using orvante::testing::FakeSpooler;
using orvante::testing::WriteFile;

const std::string kViewingTitle = "{Esc = Exit}            ORVANTE(c) VIEWING SCREEN";

// The DOS path of a host folder whose every name is already a DOS name, as
// the test's temporary folders are: upper case, backslashes.
std::optional<std::string> PlainDosPath(const std::filesystem::path& folder) {
    std::string dos = "C:";
    for (const auto& part : folder.relative_path()) {
        const std::string name = part.string();
        if (name.empty() || name.size() > 8 || name.find('.') != std::string::npos) return {};
        dos += '\\';
        for (char c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
            dos += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return dos;
}

// Thirty numbered lines: more than the window holds.
std::string NumberedLines(const std::string& first) {
    std::string text = first + "\r\n";
    for (int k = 2; k <= 30; ++k)
        text += "line " + std::to_string(k) + "\r\n";
    return text;
}

// Text row r of the viewer's window (rows 4 to 21, columns 3 to 78).
std::string WindowRow(const PaneCapture& c, int r) {
    std::string row = c.Text(3 + r, 3, 76);
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

bool ViewerShows(const PaneCapture& c, const std::string& firstLine) {
    return c.Text(1, 4, static_cast<int>(kViewingTitle.size())) == kViewingTitle &&
           WindowRow(c, 1) == firstLine;
}

class FileArgumentE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        const auto dos = PlainDosPath(docs.Root());
        if (!dos) GTEST_SKIP() << "the temporary folder has names DOS cannot hold as they are";
        docsDos = *dos;
        spooler.MakeReady();
    }

    // The program on the arguments, from the folder, with the fake spooler.
    std::unique_ptr<TmuxSession> Start(std::vector<std::string> arguments,
                                       const std::filesystem::path& from) {
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.arguments = std::move(arguments);
        options.workingDirectory = from;
        return StartWithSpooler(spooler, options);
    }

    // Waits for the viewer on the file; false if the splash ever showed.
    static void ExpectViewerWithoutSplash(TmuxSession& session, const std::string& firstLine,
                                          std::optional<PaneCapture>& shown) {
        bool splash = false;
        ASSERT_TRUE(session.WaitFor(
            [&](const PaneCapture& c) {
                splash = splash || c.Contains("Please Wait");
                return ViewerShows(c, firstLine);
            },
            10s, &shown))
            << shown->Picture();
        EXPECT_FALSE(splash) << "the splash screen was shown";
    }

    orvante::testing::TempFolder docs;
    std::string docsDos;
    FakeSpooler spooler;
};

TEST_F(FileArgumentE2e, StartsInTheViewerThenTheMenuViewsAndPrintsTheSameFile) {
    const std::string bytes = NumberedLines("first line of the notes");
    WriteFile(docs.Root() / "notes.txt", bytes);
    auto session = Start({"notes.txt"}, docs.Root());

    std::optional<PaneCapture> shown;
    ExpectViewerWithoutSplash(*session, "first line of the notes", shown);
    {
        const PaneCapture& c = *shown;
        SCOPED_TRACE(c.Picture());
        // The viewing screen as "View File On Screen" draws it: the yellow on
        // red bar, the frame naming the file by its DOS path, the text.
        EXPECT_EQ(c.At(1, 4).foreground, PaneColor::Index(11));
        EXPECT_EQ(c.At(1, 4).background, PaneColor::Index(ansi::Red));
        EXPECT_TRUE(c.Contains("[ " + docsDos + "\\NOTES.TXT ]"));
        EXPECT_TRUE(c.Contains("[F3-Search]"));
        EXPECT_EQ(WindowRow(c, 18), "line 18");
        EXPECT_EQ(c.At(4, 79).text, "\u2191");  // the vertical bar
        EXPECT_EQ(c.At(2, 1).text, "\u2591");   // the backdrop
        // Row 25 in the colours the file selection leaves: blue.
        EXPECT_EQ(c.At(25, 1).background, PaneColor::Index(ansi::Blue));
    }

    session->SendKeys({"PgDn"});
    ASSERT_TRUE(session->WaitFor([](const PaneCapture& c) { return WindowRow(c, 1) == "line 13"; },
                                 5s, &shown))
        << shown->Picture();

    session->SendKeys({"Escape"});
    // The menu as it is after the splash: the bar on the first entry.
    ASSERT_TRUE(session->WaitFor(
        [](const PaneCapture& c) {
            return c.Text(7, 23, 29) == "     Select File Name        " &&
                   c.At(7, 23).background == PaneColor::Index(ansi::Black);
        },
        5s, &shown))
        << shown->Picture();
    {
        const PaneCapture& c = *shown;
        SCOPED_TRACE(c.Picture());
        EXPECT_EQ(c.Text(5, 23, 22), "       ORVANTE(c) MENU");
        EXPECT_EQ(c.Text(8, 23, 29), "     View File On Screen     ");
        EXPECT_EQ(c.At(8, 23).background, PaneColor::Index(ansi::Cyan));
        EXPECT_EQ(c.At(25, 40).background, PaneColor::Index(ansi::Blue));
    }

    session->SendKeys({"Down", "Enter"});  // "View File On Screen"
    ExpectViewerWithoutSplash(*session, "first line of the notes", shown);
    EXPECT_TRUE(shown->Contains("[ " + docsDos + "\\NOTES.TXT ]")) << shown->Picture();
    session->SendKeys({"Escape"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));

    session->SendKeys({"Down", "Down", "Enter"});  // "Send File To Printer"
    ASSERT_TRUE(session->WaitForText("Check To Make Sure That You Have", 5s))
        << session->Capture().Picture();
    session->SendKeys({"Space"});
    ASSERT_TRUE(session->WaitForText("1 file(s) copied", 10s)) << session->Capture().Picture();
    ASSERT_EQ(spooler.JobsStarted(), 1);
    EXPECT_EQ(spooler.JobData(1), bytes);
}

TEST_F(FileArgumentE2e, AFileElsewhereWithALongNameIsShownUnderItsAlias) {
    std::filesystem::create_directories(docs.Root() / "Project Notes");
    std::filesystem::create_directories(docs.Root() / "work");
    WriteFile(docs.Root() / "Project Notes" / "a rather long file name.text",
              NumberedLines("the long-named file"));
    auto session = Start({"../Project Notes/a rather long file name.text"}, docs.Root() / "work");

    std::optional<PaneCapture> shown;
    ExpectViewerWithoutSplash(*session, "the long-named file", shown);
    EXPECT_TRUE(shown->Contains("[ " + docsDos + "\\PROJEC~1\\ARATHE~1.TEX ]")) << shown->Picture();
}

TEST_F(FileArgumentE2e, NamesThatLookOddStillOpen) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string name;
    };
    const Case cases[] = {
        {"a leading dash after --", {"--", "-notes"}, "-notes"},
        {"blanks", {"my notes.txt"}, "my notes.txt"},
        {"bytes that are not UTF-8", {"\xff\xfe.txt"}, "\xff\xfe.txt"},
        {"an absolute path", {(docs.Root() / "plain.txt").string()}, "plain.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = std::string("file: ") + c.what;
        WriteFile(docs.Root() / c.name, NumberedLines(first));
        auto session = Start(c.arguments, docs.Root());
        std::optional<PaneCapture> shown;
        ExpectViewerWithoutSplash(*session, first, shown);
        EXPECT_TRUE(shown->Contains("[ " + docsDos + "\\")) << shown->Picture();
    }
}

TEST_F(FileArgumentE2e, ADumbTerminalIsRefusedWithNothingDrawn) {
    WriteFile(docs.Root() / "notes.txt", "notes\r\n");
    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.arguments = {"notes.txt"};
    options.workingDirectory = docs.Root();
    options.term = "dumb";
    options.afterExit = "PROMPT";
    TmuxSession session(options);
    ASSERT_EQ(session.WaitForExit(10s), 1);
    const PaneCapture c = session.Capture();
    SCOPED_TRACE(c.Picture());
    // The one line, wrapped by the terminal, and the prompt after it.
    EXPECT_EQ(c.Text(1) + c.Text(2),
              "orvante: the terminal (TERM=dumb) cannot address the cursor; a full-screen "
              "terminal is needed" +
                  std::string(160 - 93, ' '));
    EXPECT_EQ(c.Text(3, 1, 6), "PROMPT");
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(c.At(row, column).background, PaneColor{}) << row << "," << column;
    }
    EXPECT_EQ(session.Format("#{mouse_any_flag}"), "0");
}

}  // namespace
}  // namespace orvante::e2e
