/*
 * Edits a one-line field in place: the cells in video memory are the working copy, and the
 * caller's text is read to draw the field and rewritten only when the edit ends. EditLine first
 * runs FreshStart or Resume to settle the field and the cursor, then KeyLoop to handle keys, then
 * Finish to read the cells back. LineEditorState lives in the machine between calls, and Resume
 * depends on what FreshStart and Finish left there.
 */
#include "input/line_editor.h"

#include <vector>

#include "platform/dos_upper_case.h"
#include "platform/machine.h"
#include "platform/scan_codes.h"
#include "screen/direct_video.h"
#include "screen/string_access.h"

namespace orvante {

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBackspace = 8;

uint8_t Fold(const LineEditorState& s, uint8_t ch) {
    return s.UpperCase == 1 ? static_cast<uint8_t>(DosUpper(static_cast<char>(ch))) : ch;
}

bool NumericCharacter(uint8_t ch) {
    return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'E' ||
           ch == 'e';
}

// One edit: the field state plus the cursor, which lives on the field's row.
class Editor {
public:
    Editor(Machine& pc, LineEditorState& s) : pc_(pc), s_(s) {}

    // Draws the field from text; false when there is no field (empty text).
    bool FreshStart(const std::string& text, int16_t upperCase, int16_t editAttribute, int16_t row,
                    int16_t column) {
        auto& video = VideoState(pc_);
        if (video.VideoSegment == 0) DetectAdapter(pc_);
        const VideoModeInfo mode = pc_.Video().GetVideoMode();
        s_.BytesPerRow = static_cast<uint16_t>(mode.columns * 2);
        s_.Page = mode.activePage;
        const FarPointer first = CellAddress(pc_, row, column, VideoPage::Active);
        s_.PageSegment = first.segment;

        const CursorInfo cursor = pc_.Video().GetCursor(s_.Page);
        s_.SavedCursorShape = static_cast<uint16_t>(cursor.startLine << 8 | cursor.endLine);
        // A tall caller's cursor means insert mode.
        s_.InsertFlag = static_cast<int8_t>(cursor.endLine - cursor.startLine) >= 4 ? 1 : 0;

        row_ = static_cast<uint8_t>(row - 1);
        s_.FirstColumn = static_cast<uint8_t>(column - 1);
        s_.LastColumn = s_.FirstColumn;
        s_.FirstCell = first.offset;
        s_.UpperCase = static_cast<uint8_t>(upperCase);
        s_.EditAttribute = static_cast<uint8_t>(editAttribute);

        if (text.empty()) {
            // No field: a later resume must not edit the one drawn before.
            s_.Width = 0;
            // EditLine returns after this with key and textLength as they came in.
            PutShapeBack();
            return false;
        }
        s_.Width = static_cast<uint16_t>(text.size());
        // For column 10 and 12 characters, FirstColumn is 9, LastColumn 20 and LastCell 22 bytes
        // after FirstCell.
        s_.LastColumn = static_cast<uint8_t>(s_.FirstColumn + s_.Width - 1);
        s_.LastCell = static_cast<uint16_t>(s_.FirstCell + 2 * (s_.Width - 1));
        // The width, first cell, attribute and folding must be set by now, as this draws from
        // them.
        WriteFromText(text);
        column_ = s_.FirstColumn;
        return true;
    }

    // Takes up the field as it stands on the screen: the characters stay, and only their
    // attributes change from the done attribute to the edit one.
    void Resume(int16_t key, int16_t editAttribute, int16_t column) {
        row_ = static_cast<uint8_t>(s_.SavedCursor >> 8);
        column_ = static_cast<uint8_t>(s_.SavedCursor);
        if (key == kEditResumeAtColumn) {
            column_ = static_cast<uint8_t>(column - 1);
            // With a field from 9 to 20, argument 5 gives 4 and is raised to 9; 40 gives 39 and is
            // lowered to 20.
            if (column_ < s_.FirstColumn) column_ = s_.FirstColumn;
            if (column_ > s_.LastColumn) column_ = s_.LastColumn;
        }
        FarPointer attr = Cell(s_.FirstColumn);
        for (uint16_t i = 0; i < s_.Width; ++i) {
            // Skips the character byte; the write must move attr past the attribute, so that each
            // turn covers one cell of two bytes.
            ++attr.offset;
            VideoWriteByte(pc_, attr, static_cast<uint8_t>(editAttribute));
        }
    }

    // Runs the keys until one ends the edit; that key's code.
    int16_t KeyLoop(const std::string& text, int16_t numericOnly) {
        // What the next turn does before it reads a key: Shape sets the cursor's shape and
        // position, Position only the position, Key neither. Position is the default after each
        // key.
        enum class Next { Shape, Position, Key };
        Next next = Next::Shape;
        for (;;) {
            if (next == Next::Shape) SetShape();
            if (next != Next::Key) pc_.Video().SetCursorPosition(s_.Page, row_, column_);
            next = Next::Position;

            const Keystroke key = pc_.Keyboard().Read();
            const uint8_t ch = key.character;
            if (ch >= 32) {
                if (numericOnly == 1 && !NumericCharacter(ch)) {
                    next = Next::Key;
                    continue;
                }
                const uint8_t typed = Fold(s_, ch);
                // The shift comes before the write, as it frees the cursor's cell; in overwrite
                // mode the old character is simply replaced.
                if (s_.InsertFlag == 1) ShiftRight();
                FarPointer at = Cell(column_);
                VideoWriteByte(pc_, at, typed);
                if (column_ == s_.LastColumn) return typed;
                ++column_;
            } else if (ch == kBackspace) {
                if (column_ == s_.FirstColumn) return kBackspace;
                // Stepping left first makes ShiftLeft close up over the character before the
                // cursor, in both modes.
                --column_;
                ShiftLeft();
            } else if (ch != 0) {
                return ch;
            } else {
                switch (key.scan) {
                    case scan::kLeft:
                        if (column_ == s_.FirstColumn) return -scan::kLeft;
                        --column_;
                        break;
                    case scan::kRight:
                        if (column_ == s_.LastColumn) return -scan::kRight;
                        ++column_;
                        break;
                    case scan::kHome:
                        column_ = s_.FirstColumn;
                        break;
                    case scan::kEnd:
                        column_ = EndColumn();
                        break;
                    case scan::kDelete:
                        ShiftLeft();
                        break;
                    case scan::kInsert:
                        s_.InsertFlag = s_.InsertFlag == 1 ? 0 : 1;
                        next = Next::Shape;
                        break;
                    case scan::kAltC: {
                        FarPointer at = Cell(s_.FirstColumn);
                        VideoFillCells(pc_, at,
                                       static_cast<uint16_t>(s_.EditAttribute << 8 | kBlank),
                                       s_.Width);
                        column_ = s_.FirstColumn;
                        break;
                    }
                    case scan::kAltR:
                        // text is not changed until Finish, so this takes back the edits of this
                        // call. The cursor does not move, so it needs no new position.
                        WriteFromText(text);
                        next = Next::Key;
                        break;
                    default:
                        return static_cast<int16_t>(-key.scan);
                }
            }
        }
    }

    void Finish(std::string& text, int16_t& textLength, int16_t doneAttribute) {
        s_.SavedCursor = static_cast<uint16_t>(row_ << 8 | column_);
        textLength = static_cast<int16_t>(LastNonBlank());

        std::vector<uint8_t> characters(s_.Width);
        FarPointer at = Cell(s_.FirstColumn);
        for (uint16_t i = 0; i < s_.Width; ++i) {
            characters[i] = VideoReadByte(pc_, at);
            ++at.offset;
        }
        // All Width characters go back, trailing blanks too: EditLine resumes only when the text's
        // size equals Width.
        AssignStringBytes(text, characters.data(), s_.Width);

        at = Cell(s_.FirstColumn);
        for (uint16_t i = 0; i < s_.Width; ++i) {
            ++at.offset;
            VideoWriteByte(pc_, at, static_cast<uint8_t>(doneAttribute));
        }
        PutShapeBack();
    }

private:
    FarPointer Cell(uint8_t column) const {
        return {s_.PageSegment,
                static_cast<uint16_t>(s_.FirstCell + 2 * (column - s_.FirstColumn))};
    }

    void SetShape() {
        // Monochrome cells are 14 lines high, the others 8.
        const bool mono = VideoState(pc_).AdapterType <= 2;
        if (s_.InsertFlag == 1) {
            pc_.Video().SetCursorShape(mono ? 6 : 3, mono ? 13 : 7);
        } else {
            pc_.Video().SetCursorShape(mono ? 12 : 6, mono ? 13 : 7);
        }
    }

    void PutShapeBack() {
        pc_.Video().SetCursorShape(static_cast<uint8_t>(s_.SavedCursorShape >> 8),
                                   static_cast<uint8_t>(s_.SavedCursorShape));
    }

    // Draws exactly Width characters: a shorter text is padded with blanks, a longer one cut, and
    // letters are folded if UpperCase is 1.
    void WriteFromText(const std::string& text) {
        const StringBytes bytes = GetStringBytes(text);
        std::vector<uint8_t> folded(s_.Width, kBlank);
        for (uint16_t i = 0; i < s_.Width && i < bytes.length; ++i)
            folded[i] = Fold(s_, bytes.data[i]);
        const uint8_t* source = folded.data();
        FarPointer at = Cell(s_.FirstColumn);
        VideoWriteText(pc_, at, source, s_.Width, s_.EditAttribute);
    }

    // The cells from the cursor to the one before the last move one place
    // right; the last cell's character is lost.
    void ShiftRight() {
        const auto n = static_cast<uint16_t>(s_.LastColumn - column_);
        FarPointer from = Cell(static_cast<uint8_t>(s_.LastColumn - 1));
        FarPointer to = Cell(s_.LastColumn);
        // Source and target overlap, so the copy runs from the right end. With the cursor at 17
        // and the last column 20, 19 goes to 20, then 18 to 19, then 17 to 18; from the left, 17
        // would be copied over all of them.
        VideoCopyCells(pc_, from, to, n, Direction::Descending);
    }

    // The cells right of the cursor move one place left; the last cell's
    // character becomes a blank, its attribute stays.
    void ShiftLeft() {
        // On the last cell the count is 0, and the blank written below is what removes the
        // character.
        const auto n = static_cast<uint16_t>(s_.LastColumn - column_);
        FarPointer from = Cell(static_cast<uint8_t>(column_ + 1));
        FarPointer to = Cell(column_);
        VideoCopyCells(pc_, from, to, n);
        FarPointer last = Cell(s_.LastColumn);
        VideoWriteByte(pc_, last, kBlank);
    }

    // The position of the last non-blank character, from 1; 0 if none.
    uint16_t LastNonBlank() {
        // Blanks between words count: a field holding "AB C" and two blanks gives 4.
        for (uint16_t position = s_.Width; position > 0; --position) {
            FarPointer at = Cell(static_cast<uint8_t>(s_.FirstColumn + position - 1));
            if (VideoReadByte(pc_, at) != kBlank) return position;
        }
        return 0;
    }

    uint8_t EndColumn() {
        const uint16_t position = LastNonBlank();
        if (position == 0) return s_.FirstColumn;
        if (position == s_.Width) return s_.LastColumn;
        // A position from 1 is also the distance to the cell after it: FirstColumn 9 and position
        // 5 give column 14, the first trailing blank. A full field has no such cell.
        return static_cast<uint8_t>(s_.FirstColumn + position);
    }

    Machine& pc_;
    LineEditorState& s_;
    uint8_t row_ = 0;
    uint8_t column_ = 0;
};

}  // namespace

// key is a command on entry and the ending key on return, so the caller must set it before each
// call.
void EditLine(Machine& pc, std::string& text, int16_t& textLength, int16_t& key,
              int16_t numericOnly, int16_t upperCase, int16_t doneAttribute, int16_t editAttribute,
              int16_t row, int16_t column) {
    auto& state = pc.State<LineEditorState>();
    Editor editor(pc, state);
    // A resume needs the field of the last call: one drawn from this text.
    const bool resume = (key == kEditResume || key == kEditResumeAtColumn) && state.Width != 0 &&
                        state.Width == text.size();
    // A request that fails the test above becomes a fresh start. A resume ignores row and
    // upperCase, but numericOnly and doneAttribute are this call's.
    if (resume) {
        editor.Resume(key, editAttribute, column);
    } else if (!editor.FreshStart(text, upperCase, editAttribute, row, column)) {
        return;
    }
    key = editor.KeyLoop(text, numericOnly);
    editor.Finish(text, textLength, doneAttribute);
}

}  // namespace orvante
