#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/cell_style.h"
#include "viewer/file_index.h"
#include "viewer/line_preparation.h"
#include "viewer/pager_state.h"
#include "viewer/tail_lines.h"

namespace orvante {

class Machine;

// Everything the viewer keeps between calls, so that a caller can leave the
// viewer and resume the same file where it was (modes 1 to 5 of ViewFile).
// Set-up (modes 0 and 1) starts it afresh; close releases the arrays.
struct ViewerState {
    // The open file's toolkit handle; -1 when no file is open.
    int16_t Handle = -1;
    // The name it was opened by, so that it can be opened again by its name.
    std::string FileName;
    // The file's size as the viewer last learned it (at open, then at every
    // key): a file that grows or shrinks while it is viewed is followed.
    int64_t FileBytes = 0;
    // How often the file was seen written since it was opened: a file
    // written anew at the same size shows only here.
    int64_t FileWrites = 0;

    // The window, fixed at set-up: the frame's top-left corner, the text
    // area inside it, the colours of the text and of the scroll bars (the
    // text's colours exchanged), and whether lines go through the filter.
    int16_t FrameRow = 0;
    int16_t FrameColumn = 0;
    int16_t Width = 0;
    int16_t Height = 0;
    int16_t TextAttr = 0;
    int16_t BarAttr = 0;
    int16_t Filter = 0;
    // How the open file's bytes are shown, decided when it was opened.
    FileText Text = FileText::Bytes;
    // Whether the file's text holds terminal sequences or overstrike, as
    // far as seen: in its first 64 KiB or in a line the window showed. Only
    // then does the search look at what its blocks show rather than at
    // their bytes, which spares plain text a pass over every block.
    bool SequencesSeen = false;

    // Elements 1 to Height: the prepared text of the text rows (0 unused),
    // and beside it the style of each cell of a row whose line sets colours
    // (empty for a row in the window's own).
    std::vector<std::string> WindowLines;
    std::vector<std::vector<CellStyle>> WindowStyles;
    // The cells under the frame, from element 1; empty when none are saved.
    std::vector<int16_t> WindowSave;
    std::string TopBorder;
    // A note shown in the bottom border over the horizontal bar; empty for
    // none (border_note.h). A note shown for a while: the clock tick it was
    // shown at, and how many ticks it stays (0: until it is taken away).
    std::string BorderNote;
    uint32_t BorderNoteTick = 0;
    uint32_t BorderNoteTicks = 0;
    std::string ReadBuffer;  // the 82 bytes lent to ReadLine
    std::string WorkLine;    // Up's new top line
    std::vector<CellStyle> WorkStyles;

    // Where each line starts, as far as the file has been read, how far
    // the indexer has come and the longest line read (IndexedCount,
    // IndexComplete, LongestLine): the one owner of what is known of the
    // file's lines.
    FileIndex Index;
    // The last lines of a large file, found from its end by End before the
    // index has reached them: while the window shows them (Tail.Shown()),
    // NextLine means nothing and the window's lines are the tail's from
    // Tail.top on (tail_paging.h).
    TailLines Tail;
    // The window shows lines NextLine - Height to NextLine - 1 (line 1 on row
    // 1 in a file shorter than the window). After every paging key the
    // file's read position is at the start of line NextLine.
    int64_t NextLine = 0;
    // A line of the first page too long to read to its end at once (0:
    // none): its row shows what is kept of it, and the rows below it stay
    // blank until the indexer has found where it ends.
    int64_t UnfinishedLine = 0;
    // The position in every line of the character shown in text column 1.
    int32_t LeftColumn = 1;

    // The scroll-bar thumbs as last drawn: the track cells, and the
    // LeftColumn the horizontal thumb was computed for (0: not yet).
    int16_t VThumbPos = 0;
    int16_t HThumbPos = 0;
    int32_t HThumbColumn = 0;

    // The window fills the display and follows its size (window_resize.h):
    // the key loop leaves when the display's size changes (AwaitsNewSize).
    bool FollowsDisplay = false;
    bool AwaitsNewSize = false;

    // The search (F3) keeps its own state (search_state.h).

    // The keys of a pager start, and what they have begun (pager_keys.h).
    PagerState Pager;

    int16_t FrameBottom() const { return static_cast<int16_t>(FrameRow + Height + 1); }
    int16_t FrameRight() const { return static_cast<int16_t>(FrameColumn + Width + 1); }
    // Rows 1 to height, empty: the lines and their styles.
    void EmptyRows(int16_t height) {
        WindowLines.assign(static_cast<size_t>(height) + 1, std::string());
        WindowStyles.assign(static_cast<size_t>(height) + 1, {});
    }
    // The line shown on text row 1.
    int64_t TopLine() const { return NextLine - Height < 1 ? 1 : NextLine - Height; }
};

ViewerState& Viewer(Machine& pc);

}  // namespace orvante
