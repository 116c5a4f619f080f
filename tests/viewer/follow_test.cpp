// Following a log or a stream: the window keeps the last page in view as
// the text grows, without a key, the bottom border saying so; a key that
// moves the window stops it and End takes it up again; a log rotated under
// its name is followed into the new file when following goes by name.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/spool.h"
#include "screen/console.h"
#include "viewer/file_changes.h"
#include "viewer/follow_mode.h"
#include "viewer/pager_keys.h"
#include "viewer/tail_paging.h"
#include "viewer/view_file.h"
#include "viewer/viewer_state.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

using namespace keys;
namespace fs = std::filesystem;

constexpr uint64_t kMilli = 1000;
constexpr uint64_t kSecond = 1000 * kMilli;
// The window of the program's viewer.
constexpr int kFrameRow = 3, kFrameColumn = 2, kWidth = 76, kHeight = 18;
constexpr int kBottomRow = kFrameRow + kHeight + 1;

const std::string kWaiting = "[ Waiting for data... ]";
const std::string kReplaced = "[ New file under the name: waiting for data... ]";

// "Name k" for k from from to to, each line ended with CR LF.
std::string Lines(const std::string& name, int from, int to) {
    std::string s;
    for (int k = from; k <= to; ++k)
        s += name + " " + std::to_string(k) + "\r\n";
    return s;
}
std::vector<std::string> Rows(const std::string& name, int from, int to) {
    std::vector<std::string> rows;
    for (int k = from; k <= to; ++k)
        rows.push_back(name + " " + std::to_string(k));
    return rows;
}

// What the user sees of the window at a moment.
struct Seen {
    bool looked = false;
    std::vector<std::string> rows;  // trailing blanks removed
    std::string bottom;             // the bottom border's characters
    Cells cells;
};

Seen LookNow(Machine& m) {
    Seen s;
    s.looked = true;
    for (int r = 1; r <= kHeight; ++r) {
        std::string row = RowText(m, kFrameRow + r, kFrameColumn + 1, kWidth);
        row.erase(row.find_last_not_of(' ') + 1);
        s.rows.push_back(row);
    }
    s.bottom = RowText(m, kBottomRow, kFrameColumn, kWidth + 2);
    s.cells = Cells::Of(m);
    return s;
}

bool Shows(const std::string& bottom, const std::string& note) {
    return bottom.find(note) != std::string::npos;
}

// Every cell of the window but its bottom border (where the note is).
std::string WindowDifference(const Cells& got, const Cells& want) {
    Cells a = got, b = want;
    a.Fill(kBottomRow, 1, kBottomRow, 80, ' ', 0);
    b.Fill(kBottomRow, 1, kBottomRow, 80, ' ', 0);
    return FirstDifference(a, b);
}

// The viewer on a file of a folder of its own, on a fresh machine, with a
// script of the world's doings and the user's keys on the virtual clock.
class FollowedFile {
public:
    FollowedFile(const std::string& name, const std::string& bytes) : name_(name) {
        dir_.Write(name, bytes);
        EXPECT_TRUE(pc_.machine.Files().SetCurrentHostDirectory(dir_.Path()));
    }

    Machine& M() { return pc_.machine; }
    std::string Path(const std::string& name = {}) const {
        return dir_.Path(name.empty() ? name_ : name);
    }

    void At(uint64_t micros, std::function<void()> action) {
        pc_.host.ActionAt(micros, std::move(action));
    }
    void KeyAt(uint64_t micros, Keystroke key) { pc_.host.KeyAt(micros, key); }
    void AppendAt(uint64_t micros, std::string bytes, std::string name = {}) {
        At(micros, [this, bytes, name] {
            std::ofstream out(Path(name), std::ios::binary | std::ios::app);
            out << bytes;
        });
    }
    // The window as the user sees it then; filled in when the time comes.
    const Seen& LookAt(uint64_t micros) {
        Seen& seen = seen_.emplace_back();
        At(micros, [this, &seen] { seen = LookNow(M()); });
        return seen;
    }

    // The keys of a pager start (F among them), as a start on a file has.
    void UsePagerKeys() { SetPagerKeys(M(), true); }

    // End shows the last page found from the end of a file with at least
    // this many bytes not yet indexed, as it does on a large file.
    void EndFromTailOf(int64_t bytes) { SetTailSizes(M(), bytes, 0); }

    // Runs the viewer until Escape at the time given, the window left on
    // the screen (mode 1); following asked for before it opens, or not.
    void Run(uint64_t escapeAt, bool follow, bool byName = false) {
        KeyAt(escapeAt, Escape);
        if (follow) FollowWhenOpened(M(), byName);
        std::string name = name_;
        int16_t attr = 0x1E, mode = 1;
        Locate(M(), kFrameRow, kFrameColumn);
        ViewFile(M(), name, kWidth, kHeight, attr, 1, mode);
    }

private:
    HeadlessPc pc_;
    TempFolder dir_;
    std::string name_;
    std::deque<Seen> seen_;  // stays where it is as more are added
};

// The window End shows on a file holding bytes: what following must show.
Cells EndOn(const std::string& bytes, int64_t tailFrom = 0) {
    FollowedFile file("LOG.TXT", bytes);
    if (tailFrom != 0) file.EndFromTailOf(tailFrom);
    file.KeyAt(kSecond, End);
    const Seen& seen = file.LookAt(2 * kSecond);
    file.Run(3 * kSecond, false);
    return seen.cells;
}

TEST(Follow, LinesAppendedAreShownWithoutAKeyAsEndShowsThem) {
    FollowedFile log("LOG.TXT", Lines("Line", 1, 30));
    const Seen& opened = log.LookAt(500 * kMilli);
    log.AppendAt(kSecond, Lines("Line", 31, 60));
    const Seen& grown = log.LookAt(kSecond + 100 * kMilli);
    // A last line that comes in two writes: its start, then the rest of it.
    log.AppendAt(2 * kSecond, "Line 6");
    const Seen& started = log.LookAt(2 * kSecond + 100 * kMilli);
    log.AppendAt(3 * kSecond, "1 ends here\r\n");
    const Seen& ended = log.LookAt(3 * kSecond + 100 * kMilli);
    log.Run(4 * kSecond, true);

    ASSERT_TRUE(opened.looked && grown.looked && started.looked && ended.looked);
    EXPECT_EQ(opened.rows, Rows("Line", 13, 30));
    EXPECT_TRUE(Shows(opened.bottom, kWaiting)) << opened.bottom;
    EXPECT_EQ(WindowDifference(opened.cells, EndOn(Lines("Line", 1, 30))), "");

    // Within 100 ms, thumbs and all, as End shows the file as it is then.
    EXPECT_EQ(grown.rows, Rows("Line", 43, 60));
    EXPECT_EQ(WindowDifference(grown.cells, EndOn(Lines("Line", 1, 60))), "");
    EXPECT_TRUE(Shows(grown.bottom, kWaiting)) << grown.bottom;

    EXPECT_EQ(started.rows.back(), "Line 6");
    EXPECT_EQ(started.rows.front(), "Line 44");
    EXPECT_EQ(ended.rows.back(), "Line 61 ends here");
    EXPECT_EQ(ended.rows.front(), "Line 44");
}

TEST(Follow, OnTheTailOfALargeFileLinesAppendedAreShown) {
    // End on a large file not yet indexed shows the last page found from
    // its end: following goes on from there, as End shows the file.
    constexpr int64_t kTailFrom = 256;
    FollowedFile log("LOG.TXT", Lines("Line", 1, 300));
    log.EndFromTailOf(kTailFrom);
    log.AppendAt(kSecond, Lines("Line", 301, 310));
    const Seen& grown = log.LookAt(kSecond + 100 * kMilli);
    log.KeyAt(2 * kSecond, Up);
    log.AppendAt(2 * kSecond + 200 * kMilli, Lines("Line", 311, 312));
    const Seen& stopped = log.LookAt(2 * kSecond + 400 * kMilli);
    log.KeyAt(3 * kSecond, End);
    log.AppendAt(3 * kSecond + 200 * kMilli, Lines("Line", 313, 320));
    const Seen& resumed = log.LookAt(3 * kSecond + 400 * kMilli);
    log.Run(4 * kSecond, true);

    ASSERT_TRUE(grown.looked && stopped.looked && resumed.looked);
    EXPECT_EQ(grown.rows, Rows("Line", 293, 310));
    EXPECT_TRUE(Shows(grown.bottom, kWaiting)) << grown.bottom;
    EXPECT_EQ(stopped.rows, Rows("Line", 292, 309));
    EXPECT_FALSE(Shows(stopped.bottom, "Waiting")) << stopped.bottom;
    EXPECT_EQ(resumed.rows, Rows("Line", 303, 320));
    EXPECT_TRUE(Shows(resumed.bottom, kWaiting)) << resumed.bottom;
    EXPECT_EQ(WindowDifference(resumed.cells, EndOn(Lines("Line", 1, 320), kTailFrom)), "");
}

TEST(Follow, AKeyThatMovesTheWindowStopsFollowing) {
    struct Case {
        const char* key;
        Keystroke stroke;
    };
    for (const Case& c : {Case{"Up", Up}, Case{"Down", Down}, Case{"PgUp", PgUp},
                          Case{"PgDn", PgDn}, Case{"Home", Home}, Case{"Right", Right},
                          Case{"Left", Left}, Case{"Ctrl+Left", CtrlLeft}}) {
        SCOPED_TRACE(c.key);
        FollowedFile log("LOG.TXT", Lines("Line", 1, 40));
        log.KeyAt(kSecond, c.stroke);
        const Seen& moved = log.LookAt(kSecond + 100 * kMilli);
        log.AppendAt(2 * kSecond, Lines("Line", 41, 45));
        const Seen& later = log.LookAt(2 * kSecond + 500 * kMilli);
        log.Run(3 * kSecond, true);

        ASSERT_TRUE(moved.looked && later.looked);
        EXPECT_FALSE(Shows(moved.bottom, "Waiting")) << moved.bottom;
        // The lines that came are not brought into view: the window stays.
        EXPECT_EQ(later.rows, moved.rows);
        EXPECT_EQ(FirstDifference(later.cells, moved.cells), "");
    }
}

TEST(Follow, TheBarComesBackWhereTheNoteWas) {
    // A line longer than the window puts the horizontal thumb, once the
    // window is scrolled, on a cell under where the note stands: End takes
    // following up again over it, and Down stops it.
    const std::string text = Lines("Line", 1, 30) + std::string(120, 'x') + "\r\n";
    const auto keys = [](FollowedFile& file, uint64_t from) {
        for (int k = 0; k < 40; ++k)
            file.KeyAt(from + k * kMilli, Right);
        file.KeyAt(from + 100 * kMilli, End);
        file.KeyAt(from + 200 * kMilli, Down);
        return &file.LookAt(from + 300 * kMilli);
    };
    FollowedFile log("LOG.TXT", text);
    const Seen* followed = keys(log, kSecond);
    log.Run(3 * kSecond, true);

    FollowedFile plain("LOG.TXT", text);
    plain.KeyAt(500 * kMilli, End);
    const Seen* want = keys(plain, kSecond);
    plain.Run(3 * kSecond, false);

    ASSERT_TRUE(followed->looked && want->looked);
    EXPECT_NE(followed->cells.At(kBottomRow, kFrameColumn + 2) & 0xFF, 4) << "the thumb moved on";
    EXPECT_EQ(FirstDifference(followed->cells, want->cells), "");
}

TEST(Follow, EndTakesFollowingUpAgain) {
    FollowedFile log("LOG.TXT", Lines("Line", 1, 40));
    log.KeyAt(kSecond, Down);  // at the end already: it stops all the same
    log.AppendAt(kSecond + 200 * kMilli, Lines("Line", 41, 42));
    const Seen& stopped = log.LookAt(kSecond + 400 * kMilli);
    log.KeyAt(2 * kSecond, End);
    const Seen& resumed = log.LookAt(2 * kSecond + 100 * kMilli);
    log.AppendAt(2 * kSecond + 500 * kMilli, Lines("Line", 43, 44));
    const Seen& followed = log.LookAt(2 * kSecond + 600 * kMilli);
    // From far up, End brings the window to the end and follows again.
    log.KeyAt(3 * kSecond, Home);
    log.KeyAt(3 * kSecond + 100 * kMilli, End);
    log.AppendAt(3 * kSecond + 500 * kMilli, Lines("Line", 45, 46));
    const Seen& fromHome = log.LookAt(3 * kSecond + 600 * kMilli);
    log.Run(4 * kSecond, true);

    ASSERT_TRUE(stopped.looked && resumed.looked && followed.looked && fromHome.looked);
    EXPECT_EQ(stopped.rows, Rows("Line", 23, 40));
    EXPECT_FALSE(Shows(stopped.bottom, "Waiting")) << stopped.bottom;
    EXPECT_EQ(resumed.rows, Rows("Line", 25, 42));
    EXPECT_TRUE(Shows(resumed.bottom, kWaiting)) << resumed.bottom;
    EXPECT_EQ(followed.rows, Rows("Line", 27, 44));
    EXPECT_EQ(fromHome.rows, Rows("Line", 29, 46));
    EXPECT_TRUE(Shows(fromHome.bottom, kWaiting)) << fromHome.bottom;
}

TEST(Follow, FFollowsAndOnlyKeysThatMoveTheWindowStopIt) {
    const auto typed = [](char c) { return Keystroke{static_cast<uint8_t>(c), 0}; };
    FollowedFile log("LOG.TXT", Lines("Line", 1, 40));
    log.UsePagerKeys();
    const Seen& opened = log.LookAt(200 * kMilli);
    log.KeyAt(500 * kMilli, typed('F'));
    log.AppendAt(kSecond, Lines("Line", 41, 42));
    const Seen& followed = log.LookAt(kSecond + 100 * kMilli);
    // Drawing again, the help box and a number typed and cancelled keep
    // the window, and following with it.
    log.KeyAt(kSecond + 200 * kMilli, typed('r'));
    log.KeyAt(kSecond + 300 * kMilli, typed('h'));
    log.KeyAt(kSecond + 400 * kMilli, typed('x'));  // closes the help box
    log.KeyAt(kSecond + 500 * kMilli, typed('5'));
    const Seen& typing = log.LookAt(kSecond + 600 * kMilli);
    log.KeyAt(kSecond + 700 * kMilli, Escape);  // cancels the number
    log.AppendAt(2 * kSecond, Lines("Line", 43, 44));
    const Seen& kept = log.LookAt(2 * kSecond + 100 * kMilli);
    // k is Up: it stops; G is End: it takes following up again.
    log.KeyAt(3 * kSecond, typed('k'));
    log.AppendAt(3 * kSecond + 200 * kMilli, Lines("Line", 45, 45));
    const Seen& stopped = log.LookAt(3 * kSecond + 400 * kMilli);
    log.KeyAt(4 * kSecond, typed('G'));
    log.AppendAt(4 * kSecond + 200 * kMilli, Lines("Line", 46, 46));
    const Seen& resumed = log.LookAt(4 * kSecond + 400 * kMilli);
    log.Run(5 * kSecond, false);

    ASSERT_TRUE(opened.looked && followed.looked && typing.looked && kept.looked &&
                stopped.looked && resumed.looked);
    EXPECT_EQ(opened.rows, Rows("Line", 1, 18));
    EXPECT_EQ(followed.rows, Rows("Line", 25, 42));
    EXPECT_TRUE(Shows(followed.bottom, kWaiting)) << followed.bottom;
    EXPECT_TRUE(Shows(typing.bottom, "[ 5 ]")) << typing.bottom;
    EXPECT_EQ(kept.rows, Rows("Line", 27, 44));
    EXPECT_TRUE(Shows(kept.bottom, kWaiting)) << kept.bottom;
    EXPECT_EQ(stopped.rows, Rows("Line", 26, 43));
    EXPECT_FALSE(Shows(stopped.bottom, "Waiting")) << stopped.bottom;
    EXPECT_EQ(resumed.rows, Rows("Line", 29, 46));
    EXPECT_TRUE(Shows(resumed.bottom, kWaiting)) << resumed.bottom;
}

TEST(Follow, WithoutFollowingAFileGrowingIsSeenAtTheNextKeyOnly) {
    FollowedFile log("LOG.TXT", Lines("Line", 1, 40));
    log.KeyAt(500 * kMilli, End);
    log.AppendAt(kSecond, Lines("Line", 41, 45));
    const Seen& waited = log.LookAt(2 * kSecond);
    log.KeyAt(3 * kSecond, End);
    const Seen& keyed = log.LookAt(3 * kSecond + 100 * kMilli);
    log.Run(4 * kSecond, false);

    ASSERT_TRUE(waited.looked && keyed.looked);
    EXPECT_EQ(waited.rows, Rows("Line", 23, 40));
    EXPECT_FALSE(Shows(waited.bottom, "Waiting")) << waited.bottom;
    // End twice is no way into following that was never asked for.
    EXPECT_EQ(keyed.rows, Rows("Line", 28, 45));
    EXPECT_FALSE(Shows(keyed.bottom, "Waiting")) << keyed.bottom;
}

// A log rotated while it is followed: renamed away and a new one made under
// its name, or copied and cut to nothing where it is.
enum class Rotation { RenameAndCreate, Truncate };

void Rotate(FollowedFile& log, Rotation how, const std::string& fresh) {
    if (how == Rotation::RenameAndCreate) {
        fs::rename(log.Path(), log.Path("LOG.1"));
        std::ofstream(log.Path(), std::ios::binary) << fresh;
    } else {
        fs::resize_file(log.Path(), 0);
        std::ofstream(log.Path(), std::ios::binary | std::ios::app) << fresh;
    }
}

TEST(Follow, ByNameARotatedLogIsFollowedIntoTheNewFileFromItsEnd) {
    for (const Rotation how : {Rotation::RenameAndCreate, Rotation::Truncate}) {
        SCOPED_TRACE(how == Rotation::RenameAndCreate ? "renamed, a new file made" : "truncated");
        FollowedFile log("LOG.TXT", Lines("Old", 1, 40));
        log.At(kSecond, [&] { Rotate(log, how, Lines("New", 1, 30)); });
        const Seen& rotated = log.LookAt(kSecond + 100 * kMilli);
        log.AppendAt(2 * kSecond, Lines("New", 31, 32));
        const Seen& grown = log.LookAt(2 * kSecond + 100 * kMilli);
        // Written to the old file after its rename: no longer shown.
        if (how == Rotation::RenameAndCreate) log.AppendAt(3 * kSecond, "Old late\r\n", "LOG.1");
        const Seen& later = log.LookAt(8 * kSecond);
        log.Run(9 * kSecond, true, true);

        ASSERT_TRUE(rotated.looked && grown.looked && later.looked);
        EXPECT_EQ(rotated.rows, Rows("New", 13, 30));
        EXPECT_EQ(grown.rows, Rows("New", 15, 32));
        EXPECT_EQ(WindowDifference(grown.cells, EndOn(Lines("New", 1, 32))), "");
        EXPECT_EQ(later.rows, Rows("New", 15, 32));
        EXPECT_TRUE(Shows(later.bottom, kWaiting)) << later.bottom;
        if (how == Rotation::RenameAndCreate) {
            EXPECT_TRUE(Shows(rotated.bottom, kReplaced)) << rotated.bottom;
            EXPECT_TRUE(Shows(grown.bottom, kReplaced)) << grown.bottom;
        } else {
            EXPECT_TRUE(Shows(rotated.bottom, kWaiting)) << rotated.bottom;
        }
    }
}

TEST(Follow, ANameGoneForAWhileIsWaitedFor) {
    FollowedFile log("LOG.TXT", Lines("Old", 1, 40));
    log.At(kSecond, [&] { fs::rename(log.Path(), log.Path("LOG.1")); });
    const Seen& gone = log.LookAt(kSecond + 300 * kMilli);
    log.At(2 * kSecond, [&] { std::ofstream(log.Path(), std::ios::binary) << Lines("New", 1, 3); });
    const Seen& made = log.LookAt(2 * kSecond + 100 * kMilli);
    log.Run(3 * kSecond, true, true);

    ASSERT_TRUE(gone.looked && made.looked);
    EXPECT_EQ(gone.rows, Rows("Old", 23, 40));
    EXPECT_TRUE(Shows(gone.bottom, kWaiting)) << gone.bottom;
    std::vector<std::string> fresh = Rows("New", 1, 3);
    fresh.resize(kHeight);
    EXPECT_EQ(made.rows, fresh);
    EXPECT_TRUE(Shows(made.bottom, kReplaced)) << made.bottom;
}

TEST(Follow, WithoutTheNameTheRenamedFileIsFollowed) {
    FollowedFile log("LOG.TXT", Lines("Old", 1, 40));
    log.At(kSecond, [&] { Rotate(log, Rotation::RenameAndCreate, Lines("New", 1, 30)); });
    log.AppendAt(kSecond + 500 * kMilli, Lines("Old", 41, 42), "LOG.1");
    const Seen& seen = log.LookAt(kSecond + 600 * kMilli);
    log.Run(2 * kSecond, true, false);

    ASSERT_TRUE(seen.looked);
    EXPECT_EQ(seen.rows, Rows("Old", 25, 42));
    EXPECT_TRUE(Shows(seen.bottom, kWaiting)) << seen.bottom;
}

// The viewer on standard input, a pipe the test writes while it waits.
class ProducedStream {
public:
    ProducedStream() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        producer_ = fds[1];
        spool_ = std::make_shared<Spool>(fds[0], Spool::Options{});
        pc_.machine.Files().AttachFile("<STDIN>", OwnedFd(::dup(spool_->Descriptor())), spool_);
    }
    ~ProducedStream() {
        if (producer_ >= 0) ::close(producer_);
    }

    // Writes the bytes and waits until the spool has them.
    void Produce(const std::string& bytes) {
        sent_ += static_cast<int64_t>(bytes.size());
        ASSERT_EQ(::write(producer_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        for (int i = 0; i < 20000 && spool_->Arrived() < sent_; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ASSERT_EQ(spool_->Arrived(), sent_);
    }
    void ProduceAt(uint64_t micros, std::string bytes) {
        pc_.host.ActionAt(micros, [this, bytes] { Produce(bytes); });
    }
    // The last bytes, and the producer gone: the stream has all come.
    void FinishAt(uint64_t micros, std::string bytes) {
        pc_.host.ActionAt(micros, [this, bytes] {
            Produce(bytes);
            ::close(producer_);
            producer_ = -1;
            spool_->WaitForEnd();
        });
    }
    const Seen& LookAt(uint64_t micros) {
        Seen& seen = seen_.emplace_back();
        pc_.host.ActionAt(micros, [this, &seen] { seen = LookNow(pc_.machine); });
        return seen;
    }
    void KeyAt(uint64_t micros, Keystroke key) { pc_.host.KeyAt(micros, key); }
    Machine& M() { return pc_.machine; }
    void At(uint64_t micros, std::function<void()> action) {
        pc_.host.ActionAt(micros, std::move(action));
    }
    void Run(uint64_t escapeAt, bool follow) {
        pc_.host.KeyAt(escapeAt, Escape);
        if (follow) FollowWhenOpened(pc_.machine, false);
        std::string name = "<STDIN>";
        int16_t attr = 0x1E, mode = 0;
        Locate(pc_.machine, kFrameRow, kFrameColumn);
        ViewFile(pc_.machine, name, kWidth, kHeight, attr, 1, mode);
    }

private:
    HeadlessPc pc_;
    std::shared_ptr<Spool> spool_;
    int producer_ = -1;
    int64_t sent_ = 0;
    std::deque<Seen> seen_;
};

TEST(Follow, AStreamStillProducingIsFollowed) {
    ProducedStream stream;
    stream.Produce(Lines("Line", 1, 30));
    stream.ProduceAt(kSecond, Lines("Line", 31, 50));
    const Seen& grown = stream.LookAt(kSecond + 100 * kMilli);
    stream.KeyAt(2 * kSecond, Up);
    stream.ProduceAt(2 * kSecond + 200 * kMilli, Lines("Line", 51, 55));
    const Seen& stopped = stream.LookAt(2 * kSecond + 400 * kMilli);
    stream.KeyAt(3 * kSecond, End);
    stream.ProduceAt(3 * kSecond + 200 * kMilli, Lines("Line", 56, 60));
    const Seen& resumed = stream.LookAt(3 * kSecond + 400 * kMilli);
    stream.Run(4 * kSecond, true);

    ASSERT_TRUE(grown.looked && stopped.looked && resumed.looked);
    EXPECT_EQ(grown.rows, Rows("Line", 33, 50));
    EXPECT_TRUE(Shows(grown.bottom, kWaiting)) << grown.bottom;
    EXPECT_EQ(stopped.rows, Rows("Line", 32, 49));
    EXPECT_FALSE(Shows(stopped.bottom, "Waiting")) << stopped.bottom;
    EXPECT_EQ(resumed.rows, Rows("Line", 43, 60));
    EXPECT_TRUE(Shows(resumed.bottom, kWaiting)) << resumed.bottom;
}

TEST(Follow, EndOnAStreamFollowsItWithoutANote) {
    ProducedStream stream;
    stream.Produce(Lines("Line", 1, 30));
    stream.KeyAt(500 * kMilli, End);
    stream.ProduceAt(kSecond, Lines("Line", 31, 50));
    const Seen& grown = stream.LookAt(kSecond + 100 * kMilli);
    stream.KeyAt(2 * kSecond, Up);
    stream.ProduceAt(2 * kSecond + 200 * kMilli, Lines("Line", 51, 55));
    const Seen& away = stream.LookAt(2 * kSecond + 400 * kMilli);
    stream.Run(3 * kSecond, false);

    ASSERT_TRUE(grown.looked && away.looked);
    EXPECT_EQ(grown.rows, Rows("Line", 33, 50));
    EXPECT_FALSE(Shows(grown.bottom, "Waiting")) << grown.bottom;
    EXPECT_EQ(away.rows, Rows("Line", 32, 49));
}

// The producer writes its last lines and ends between two looks: the window
// End put at the end still shows the text's very end.
TEST(Follow, EndOnAStreamShowsItsLastLinesWhenItEndsBetweenTwoLooks) {
    ProducedStream stream;
    stream.Produce(Lines("Line", 1, 30));
    stream.KeyAt(500 * kMilli, End);
    stream.FinishAt(kSecond, Lines("Line", 31, 50));
    const Seen& ended = stream.LookAt(kSecond + 100 * kMilli);
    stream.Run(2 * kSecond, false);

    ASSERT_TRUE(ended.looked);
    EXPECT_EQ(ended.rows, Rows("Line", 33, 50));
}

// The same when the text that came last is more than End indexes before it
// shows a page: the last page is found from the end.
TEST(Follow, EndOnAStreamShowsItsLastLinesWhenMuchComesAtTheEnd) {
    ProducedStream stream;
    SetTailSizes(stream.M(), 1000, 4096);
    stream.Produce(Lines("Line", 1, 30));
    stream.KeyAt(500 * kMilli, End);
    stream.FinishAt(kSecond, Lines("Line", 31, 3000));
    const Seen& ended = stream.LookAt(kSecond + 100 * kMilli);
    stream.Run(2 * kSecond, false);

    ASSERT_TRUE(ended.looked);
    EXPECT_EQ(ended.rows, Rows("Line", 2983, 3000));
}

// End chases text that grows while End indexes it only so far; the viewer
// may then know of more than the window came to. The window End put at the
// end is still taken on to the end the viewer knows.
TEST(Follow, EndOnAStreamGoesOnToTheEndItKnowsOfWhenEndStoppedShortOfIt) {
    ProducedStream stream;
    stream.Produce(Lines("Line", 1, 30));
    stream.KeyAt(500 * kMilli, End);
    stream.At(kSecond, [&] {
        // More came while End indexed: its size taken in, the window left.
        stream.Produce(Lines("Line", 31, 80));
        FollowFileSize(stream.M(), Viewer(stream.M()));
    });
    const Seen& grown = stream.LookAt(kSecond + 100 * kMilli);
    stream.Run(2 * kSecond, false);

    ASSERT_TRUE(grown.looked);
    EXPECT_EQ(grown.rows, Rows("Line", 63, 80));
}

}  // namespace
}  // namespace orvante::testing
