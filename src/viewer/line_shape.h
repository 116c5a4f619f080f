#pragma once
#include <algorithm>
#include <cstdint>
#include <span>

#include "dosfile/line_end.h"
#include "viewer/line_preparation.h"

namespace orvante {

// What a line's bytes tell of how long it shows, short of preparing it: how
// many bytes its text has (raw, without the line end), at least how many tabs
// they hold, and whether they hold a 0 or a Ctrl-Z. The lines' finders (the
// scanner, End's segments, the block scan) keep a line's shape as they read
// it, a piece at a time, and measure only the lines whose bound passes the
// longest line so far.
//
// A tab widens a line by at most 7 columns, and every character takes at
// least one byte, so raw + 7 x tabs bounds the prepared length. A 0 ends the
// expansion of a line with a tab; a Ctrl-Z is dropped by the reader where it
// ends a piece, which can shorten the line by a character a piece: only such
// lines' bytes, or their reading, tell their length.
struct LineShape {
    int64_t raw = 0;
    // At least as many as the bytes hold; 0 only when they surely hold none.
    int64_t tabs = 0;
    bool hasZero = false;
    bool hasCtrlZ = false;

    static constexpr int64_t BoundOf(int64_t raw, int64_t tabs) {
        return std::min<int64_t>(raw + (kTabWidth - 1) * tabs, kMaxPreparedLength);
    }
    // The most the line's prepared length can be.
    int64_t Bound() const { return BoundOf(raw, tabs); }

    // The line goes on with piece.
    void Add(const LineShape& piece) {
        raw += piece.raw;
        tabs += piece.tabs;
        hasZero = hasZero || piece.hasZero;
        hasCtrlZ = hasCtrlZ || piece.hasCtrlZ;
    }
    // The line goes on with bytes that hold no line end.
    void AddBytes(std::span<const uint8_t> bytes);

    // Whether the raw bytes surely hold all the characters the viewer keeps
    // of the line, however many bytes each takes.
    bool FillsTheCut(FileText text) const {
        return raw >= int64_t{kMaxPreparedLength} * MostBytesPerCharacter(text);
    }

    // Raises longest by the line as far as its shape tells without its
    // bytes: a line whose bound does not pass longest needs nothing more (a
    // 0 only ends the expansion early, and the reader only drops a Ctrl-Z),
    // and one long enough to fill what the viewer keeps, even less a Ctrl-Z
    // for each piece the reader reads, is as long as the viewer keeps unless
    // a tab and a 0 end it early. False when the line must be read (or its
    // bytes looked at) to know.
    bool MeasureUnread(FileText text, int32_t& longest) const;
};

}  // namespace orvante
