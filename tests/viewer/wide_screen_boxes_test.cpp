// The boxes over the viewer on a screen wider than 80 columns keep their
// size, moved right by half the extra columns as the search boxes are, and
// put back the whole rows they saved: the progress box, and the notice of a
// text that stopped short.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "platform/dos_file_system.h"
#include "platform/scan_codes.h"
#include "platform/spool.h"
#include "screen/console.h"
#include "viewer/progress_box.h"
#include "viewer/view_file.h"

namespace orvante {
namespace {

TEST(ProgressBoxOnAWideScreen, KeepsItsSizeCentredAsOnEightyColumnsAndRestoresTheRows) {
    for (const int columns : {80, 120, 200, 255}) {
        SCOPED_TRACE(columns);
        HeadlessPc pc;
        Machine& m = pc.machine;
        ASSERT_TRUE(SetScreenSize(m, static_cast<int16_t>(columns), 50));
        // A pattern on every cell of the rows the box saves.
        for (int row = 3; row <= 8; ++row) {
            Locate(m, static_cast<int16_t>(row), 1);
            std::string text;
            for (int c = 0; c < columns; ++c)
                text += static_cast<char>('A' + (row + c) % 26);
            PrintText(m, text, LineEnd::No);
        }
        const std::vector<std::string> before = CharacterPicture(m);
        const int shift = (columns - 80) / 2;
        {
            ProgressBox box(m, 200, "Reading...");
            pc.host.Advance(2'000'000);  // past the half second before it shows
            box.Update(100);
            ASSERT_TRUE(box.Shown());
            EXPECT_EQ(CharAt(m, 4, 30 + shift), 201);
            EXPECT_EQ(CharAt(m, 6, 49 + shift), 188);
            EXPECT_EQ(RowText(m, 5, 32 + shift, 15), "Reading...  50%");
            EXPECT_EQ(AttrAt(m, 5, 32 + shift), 0x70);
            EXPECT_EQ(AttrAt(m, 5, 50 + shift), 0x08) << "the shadow on the right";
            EXPECT_EQ(AttrAt(m, 7, 51 + shift), 0x08) << "and below";
            EXPECT_EQ(CharAt(m, 5, 29 + shift), 'A' + (5 + 28 + shift) % 26) << "beside the box";
        }
        EXPECT_EQ(CharacterPicture(m), before);
    }
}

// Keeps the screen each time the program, waiting, is handed a key: what
// the user saw when pressing it.
class KeyLooksHost : public HeadlessHost {
public:
    struct Look {
        int columns = 0;
        std::vector<uint16_t> cells;
        uint8_t Char(int row, int column) const { return static_cast<uint8_t>(At(row, column)); }
        uint8_t Attr(int row, int column) const {
            return static_cast<uint8_t>(At(row, column) >> 8);
        }
        std::string Text(int row, int column, int count) const {
            std::string text;
            for (int c = column; c < column + count; ++c)
                text += static_cast<char>(Char(row, c));
            return text;
        }
        uint16_t At(int row, int column) const {
            return cells[static_cast<size_t>((row - 1) * columns + column - 1)];
        }
    };
    void Idle(Machine& machine, uint64_t untilMicros) override {
        const bool emptyBefore = machine.Keyboard().Empty();
        Look look{machine.Video().Columns(), {}};
        for (int r = 1; r <= machine.Video().Rows(); ++r) {
            for (int c = 1; c <= look.columns; ++c)
                look.cells.push_back(CellAt(machine, r, c));
        }
        HeadlessHost::Idle(machine, untilMicros);
        if (emptyBefore && !machine.Keyboard().Empty()) looks.push_back(std::move(look));
    }
    std::vector<Look> looks;
};

TEST(StoppedShortNoticeOnAWideScreen, KeepsItsSizeCentredOverTheStretchedWindow) {
    std::string text;
    for (int n = 1; n <= 60; ++n)
        text += "line " + std::to_string(n) + " of a stream that stops short here\r\n";
    for (const int columns : {80, 120, 200}) {
        SCOPED_TRACE(columns);
        const int rows = 40, shift = (columns - 80) / 2;
        KeyLooksHost host;
        Machine m(MachineConfig{}, host);
        ASSERT_TRUE(SetScreenSize(m, static_cast<int16_t>(columns), rows));

        // A stream whose temporary file took only part of it.
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        Spool::Options options;
        options.sizeLimit = 1000;
        auto spool = std::make_shared<Spool>(fds[0], options);
        ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fds[1]);
        spool->WaitForEnd();
        ASSERT_EQ(spool->End(), Spool::Ending::NotKept);
        m.Files().AttachFile("<STDIN>", OwnedFd(::dup(spool->Descriptor())), spool);

        host.Key(' ', scan::kSpace);  // closes the notice
        host.Key(27, scan::kEscape);  // leaves the viewer
        std::string name = "<STDIN>";
        int16_t attr = 0x1E, mode = 0;
        Locate(m, 3, 2);
        ViewFile(m, name, static_cast<int16_t>(columns - 4), static_cast<int16_t>(rows - 7), attr,
                 1, mode);

        ASSERT_EQ(host.looks.size(), 2u);
        const KeyLooksHost::Look& box = host.looks[0];
        EXPECT_EQ(box.Char(4, 13 + shift), 201);
        EXPECT_EQ(box.Char(7, 66 + shift), 188);
        EXPECT_EQ(box.Text(5, 15 + shift, 39), "The rest of the text could not be kept:");
        EXPECT_EQ(box.Attr(5, 15 + shift), 0x70);
        EXPECT_EQ(box.Attr(5, 67 + shift), 0x08) << "the shadow on the right";
        EXPECT_EQ(box.Attr(8, 68 + shift), 0x08) << "and below";
        EXPECT_EQ(box.Attr(5, 12 + shift), 0x1E) << "the window beside the box";
        EXPECT_EQ(box.Text(5, 3, 10), "line 2 of ") << "the window's own text left of it";
        // Closed, the rows under it are the window again.
        const KeyLooksHost::Look& after = host.looks[1];
        for (int row = 4; row <= 8; ++row) {
            std::string line =
                "line " + std::to_string(row - 3) + " of a stream that stops short here";
            line.resize(static_cast<size_t>(columns - 4), ' ');
            EXPECT_EQ(after.Text(row, 3, columns - 4), line) << "row " << row;
            EXPECT_EQ(after.Attr(row, 15 + shift), 0x1E);
            EXPECT_EQ(after.Attr(row, 67 + shift), 0x1E);
        }
    }
}

}  // namespace
}  // namespace orvante
