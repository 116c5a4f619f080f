// The index and the search on text that is still arriving: a stream's
// spool written in pieces of random sizes (so that a piece ends anywhere,
// between a CR and its LF too), the viewer following it between pieces as
// it does while it waits (the size looked at, the background indexer run
// a few units), must come to the line starts and the matches the same
// text has as a whole file.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dosfile/line_reader.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "platform/spool.h"
#include "random_text.h"
#include "screen/console.h"
#include "viewer/arriving_text.h"
#include "viewer/file_changes.h"
#include "viewer/paging.h"
#include "viewer/search.h"
#include "viewer/search_state.h"
#include "viewer/tail_paging.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

using namespace std::chrono_literals;

constexpr int16_t kFilter = 1;

// The viewer on a stream attached as standard input; the test is the
// producer, writing the pipe the spool reads.
class GrowingStream {
public:
    GrowingStream() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        producer_ = fds[1];
        spool_ = std::make_shared<Spool>(fds[0], Spool::Options{});
        M().Files().AttachFile("<STDIN>", OwnedFd(::dup(spool_->Descriptor())), spool_);
        Locate(M(), 3, 2);
        SetUpWindow(M(), V(), name_, 76, 18, 0x1E, kFilter);
    }
    ~GrowingStream() {
        if (producer_ >= 0) ::close(producer_);
        CloseWindow(M(), V());
    }

    // Writes the bytes and waits until the spool has them all.
    void Arrive(std::string_view bytes) {
        sent_ += static_cast<int64_t>(bytes.size());
        while (!bytes.empty()) {
            const ssize_t n = ::write(producer_, bytes.data(), bytes.size());
            ASSERT_GT(n, 0);
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        for (int i = 0; i < 5000 && spool_->Arrived() < sent_; ++i)
            std::this_thread::sleep_for(100us);
        ASSERT_EQ(spool_->Arrived(), sent_);
        M().PollHost();  // the size is looked at again after a poll
    }
    void End() {
        ::close(producer_);
        producer_ = -1;
        spool_->WaitForEnd();
        M().PollHost();
    }

    Machine& M() { return pc_.machine; }
    ViewerState& V() { return Viewer(pc_.machine); }
    HeadlessHost& Host() { return pc_.host; }
    std::string& Name() { return name_; }

private:
    HeadlessPc pc_;
    std::shared_ptr<Spool> spool_;
    int producer_ = -1;
    int64_t sent_ = 0;
    std::string name_ = "<STDIN>";
};

// The viewer's follow between pieces: the size, then some background units.
void Follow(GrowingStream& stream, std::mt19937& random) {
    FollowFileSize(stream.M(), stream.V());
    for (int k = static_cast<int>(random() % 6); k > 0 && stream.V().Index.IndexComplete() == 0;
         --k)
        stream.V().Index.Advance(stream.M(), stream.V(), IndexUnit::Idle);
}

// The text in pieces of 1 to `most` bytes, followed after each.
void ArriveInPieces(GrowingStream& stream, const std::string& text, std::mt19937& random,
                    size_t most) {
    for (size_t at = 0; at < text.size();) {
        const size_t piece = std::min(text.size() - at, 1 + random() % most);
        stream.Arrive(std::string_view(text).substr(at, piece));
        at += piece;
        if (at == piece) {
            EXPECT_TRUE(OpenAndReadFirstPage(stream.M(), stream.V(), stream.Name()));
        } else {
            Follow(stream, random);
        }
    }
    stream.End();
    FollowFileSize(stream.M(), stream.V());
    stream.V().Index.IndexToEnd(stream.M(), stream.V());
}

// The line starts End records for the same text as a file.
std::vector<int64_t> WholeFileStarts(const std::string& text) {
    TempFolder dir;
    dir.Write("WHOLE.TXT", text);
    HeadlessPc pc;
    EXPECT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
    std::string name = "WHOLE.TXT";
    ViewerState& v = Viewer(pc.machine);
    Locate(pc.machine, 3, 2);
    SetUpWindow(pc.machine, v, name, 76, 18, 0x1E, kFilter);
    EXPECT_TRUE(OpenAndReadFirstPage(pc.machine, v, name));
    v.Index.IndexToEnd(pc.machine, v);
    std::vector<int64_t> starts;
    for (int64_t line = 1; line <= v.Index.KnownLines(); ++line)
        starts.push_back(v.Index.Offset(line));
    CloseWindow(pc.machine, v);
    return starts;
}

TEST(GrowingSpool, TheIndexComesToTheLineStartsOfTheWholeText) {
    for (const bool utf8 : {false, true}) {
        for (const uint32_t seed : {21u, 22u, 23u}) {
            SCOPED_TRACE(std::string(utf8 ? "UTF-8" : "bytes") + ", seed " + std::to_string(seed));
            std::mt19937 random(seed);
            const RandomLines lines = MakeRandomLines(random, 500, utf8, 60);
            GrowingStream stream;
            // Small pieces cut lines and line ends; large ones reach past
            // the indexer's blocks.
            ArriveInPieces(stream, lines.File(), random, seed == 23u ? 70000 : 600);
            const FileIndex& index = stream.V().Index;
            ASSERT_EQ(index.IndexComplete(), -1);
            const std::vector<int64_t> whole = WholeFileStarts(lines.File());
            ASSERT_EQ(index.KnownLines(), static_cast<int64_t>(whole.size()));
            for (size_t k = 0; k < whole.size(); ++k)
                ASSERT_EQ(index.Offset(static_cast<int64_t>(k) + 1), whole[k]) << "line " << k + 1;
            // And those are where the lines begin.
            const std::vector<int64_t> starts = lines.Starts();
            for (size_t k = 0; k < starts.size(); ++k)
                ASSERT_EQ(whole[k], starts[k]) << "line " << k + 1;
        }
    }
}

struct Match {
    int64_t line = 0;
    int32_t column = 0;
    friend bool operator==(const Match&, const Match&) = default;
};

// F3 after F3 from the top of what the viewer shows.
std::vector<Match> SearchedAgain(Machine& pc, ViewerState& v, HeadlessHost& host,
                                 const std::string& text, int times) {
    ShowLinesFrom(pc, v, 1);
    std::vector<Match> found;
    int16_t attr = 0x1E;
    host.Key(keys::Escape);  // for the box that says nothing was found
    for (int k = 0; k < times && SearchFor(pc, v, attr, text); ++k)
        found.push_back({SearchStateOf(pc).SearchLine, SearchStateOf(pc).MatchColumn});
    return found;
}

// End on text still arriving indexes what has come and shows its end, as
// it always did; once all of it has come, End on a large rest not yet
// indexed shows the last page found from the end, as on a file.
TEST(GrowingSpool, EndTakesTheLastPageFromTheEndOnlyOnceTheTextHasAllCome) {
    const std::string text = NumberedLines(30000);
    const size_t half = text.find("Line 15001\r\n");
    for (const bool allCome : {false, true}) {
        SCOPED_TRACE(allCome ? "all come" : "still arriving");
        GrowingStream stream;
        SetTailSizes(stream.M(), 4096, 0);
        stream.Arrive(std::string_view(text).substr(0, half));
        ASSERT_TRUE(OpenAndReadFirstPage(stream.M(), stream.V(), stream.Name()));
        if (allCome) {
            stream.Arrive(std::string_view(text).substr(half));
            stream.End();
        }
        FollowFileSize(stream.M(), stream.V());
        GoEnd(stream.M(), stream.V());
        const int last = allCome ? 30000 : 15000;
        EXPECT_EQ(stream.V().Tail.Shown(), allCome);
        EXPECT_EQ(stream.V().Index.IndexComplete(), allCome ? 0 : -1);
        int16_t attr = 0x1E;
        RedrawText(stream.M(), stream.V(), attr);
        const auto row = [&](int r) {
            std::string shown = RowText(stream.M(), 3 + r, 3, 76);
            return shown.erase(shown.find_last_not_of(' ') + 1);
        };
        EXPECT_EQ(row(18), "Line " + std::to_string(last));
        EXPECT_EQ(row(1), "Line " + std::to_string(last - 17));
    }
}

TEST(GrowingSpool, TheSearchFindsWhatItFindsInTheWholeFile) {
    std::mt19937 random(31);
    RandomLines lines = MakeRandomLines(random, 1200, false, 80);
    for (const size_t k : {size_t{5}, size_t{400}, size_t{1190}})
        lines.texts[k] += " Quokkafish";
    const std::string text = lines.File();

    TempFolder dir;
    dir.Write("WHOLE.TXT", text);
    HeadlessPc whole;
    ASSERT_TRUE(whole.machine.Files().SetCurrentHostDirectory(dir.Path()));
    std::string name = "WHOLE.TXT";
    Locate(whole.machine, 3, 2);
    SetUpWindow(whole.machine, Viewer(whole.machine), name, 76, 18, 0x1E, kFilter);
    ASSERT_TRUE(OpenAndReadFirstPage(whole.machine, Viewer(whole.machine), name));
    const std::vector<Match> want =
        SearchedAgain(whole.machine, Viewer(whole.machine), whole.host, "quokkafish", 4);
    ASSERT_EQ(want.size(), 4u);
    CloseWindow(whole.machine, Viewer(whole.machine));

    GrowingStream stream;
    ArriveInPieces(stream, text, random, 500);
    EXPECT_EQ(SearchedAgain(stream.M(), stream.V(), stream.Host(), "quokkafish", 4), want);
}

// A producer that writes a line at a time, as a slow program does: each
// line is in the window at the next look, with no key, until its rows are
// full; the rows drawn empty under a short text leave room for more.
TEST(GrowingSpool, EachLineFillsTheWindowsEmptyRowsWithoutAKey) {
    GrowingStream stream;
    stream.Arrive("line 1\n");
    ASSERT_TRUE(OpenAndReadFirstPage(stream.M(), stream.V(), stream.Name()));
    for (int line = 2; line <= 20; ++line) {
        stream.Arrive("line " + std::to_string(line) + "\n");
        stream.Host().Advance(5000);  // past the next look
        ShowArrivedText(stream.M(), stream.V());
        for (int row = 1; row <= 18; ++row) {
            const std::string want = row <= line ? "line " + std::to_string(row) : "";
            ASSERT_EQ(stream.V().WindowLines[static_cast<size_t>(row)], want)
                << "row " << row << " after line " << line;
        }
    }
    // A last row's line that arrives in two pieces is shown whole.
    GrowingStream half;
    half.Arrive("first\n");
    ASSERT_TRUE(OpenAndReadFirstPage(half.M(), half.V(), half.Name()));
    half.Arrive("sec");
    half.Host().Advance(5000);
    ShowArrivedText(half.M(), half.V());
    half.Arrive("ond\n");
    half.Host().Advance(5000);
    ShowArrivedText(half.M(), half.V());
    EXPECT_EQ(half.V().WindowLines[2], "second");
}

}  // namespace
}  // namespace orvante::testing
