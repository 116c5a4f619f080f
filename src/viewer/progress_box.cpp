#include "viewer/progress_box.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "screen/console.h"
#include "screen/output_primitives.h"
#include "screen/region_save.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// About half a second, and a redraw at most about four times a second, in
// BIOS ticks of about 55 ms.
constexpr uint32_t kShowAfterTicks = 9;
constexpr uint32_t kRedrawTicks = 4;
constexpr uint32_t kTicksPerDay = 0x1800B0;

// The box and its shadow, and the screen area saved under them (the whole
// rows), placed for 80 columns: a wider screen moves the box right by half
// its extra columns.
constexpr int16_t kTop = 4, kLeft = 30, kBottom = 6, kRight = 49;
constexpr int16_t kSaveBottom = 7, kSaveLeft = 1;
constexpr int16_t kTextRow = 5, kTextColumn = 32;
constexpr int16_t kBoxAttr = 112;   // black on white
constexpr int16_t kShadowAttr = 8;  // dark grey on black
constexpr int16_t kDoubleLine = 2;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kCtrlC = 3;

}  // namespace

ProgressBox::ProgressBox(Machine& pc, int64_t total, std::string_view label, Stoppable stoppable)
    : pc_(pc),
      total_(total),
      label_(label.substr(0, 12)),
      startTick_(pc.TickCount()),
      stoppable_(stoppable == Stoppable::Yes) {}

ProgressBox::~ProgressBox() {
    if (Shown()) RestoreRegion(pc_, kTop, kSaveLeft, kSaveBottom, saveRight_, saved_);
}

uint32_t ProgressBox::TicksBetween(uint32_t from, uint32_t to) {
    return (to + kTicksPerDay - from) % kTicksPerDay;
}

void ProgressBox::Update(int64_t done) {
    if (stopped_) return;
    // One look at the clock, which takes in the keys typed meanwhile (two
    // in a row would be taken for the program waiting).
    const uint32_t now = pc_.TickCount();
    if (!Shown()) {
        if (TicksBetween(startTick_, now) < kShowAfterTicks) return;
        Show();
    } else {
        if (EscapeTaken()) return;
        if (TicksBetween(drawnTick_, now) < kRedrawTicks) return;
    }
    const int64_t share = total_ > 0 ? done * 100 / total_ : 100;
    const int percent = static_cast<int>(share < 0 ? 0 : share > 100 ? 100 : share);
    drawnTick_ = now;
    if (percent != drawnPercent_) Draw(percent);
}

// Escape waiting first in the keyboard buffer, for work that may be
// stopped: taken, so that the viewer sees no Escape of its own. In a pager
// start Ctrl+C stops it too, as pager users press it to stop a long wait.
bool ProgressBox::EscapeTaken() {
    if (!stoppable_) return false;
    const std::optional<Keystroke> key = pc_.Keyboard().Peek();
    if (!key) return false;
    const bool stops =
        key->character == kEscape || (key->character == kCtrlC && Viewer(pc_).Pager.Keys);
    if (!stops) return false;
    pc_.Keyboard().Read();
    stopped_ = true;
    return true;
}

void ProgressBox::Show() {
    saveRight_ = ScreenWidth(pc_);
    shift_ = static_cast<int16_t>((saveRight_ - 80) / 2);
    const auto left = static_cast<int16_t>(kLeft + shift_);
    const auto right = static_cast<int16_t>(kRight + shift_);
    saved_.assign(static_cast<size_t>(RegionCellCount(kTop, kSaveLeft, kSaveBottom, saveRight_)),
                  0);
    SaveRegion(pc_, kTop, kSaveLeft, kSaveBottom, saveRight_, saved_);
    ClearRegion(pc_, kTop, left, kBottom, right, kBoxAttr);
    DrawBox(pc_, kTop, left, kBottom, right, kDoubleLine, kBoxAttr);
    PaintRegion(pc_, kTop + 1, static_cast<int16_t>(right + 1), kBottom,
                static_cast<int16_t>(right + 2), kShadowAttr);
    PaintRegion(pc_, kBottom + 1, static_cast<int16_t>(left + 2), kBottom + 1,
                static_cast<int16_t>(right + 2), kShadowAttr);
}

void ProgressBox::Draw(int percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %3d%%", label_.c_str(), percent);
    Locate(pc_, kTextRow, static_cast<int16_t>(kTextColumn + shift_));
    PrintAtCursor(pc_, text, kBoxAttr);
    drawnPercent_ = percent;
}

}  // namespace orvante
