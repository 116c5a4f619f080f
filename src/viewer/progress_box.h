#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvante {

class Machine;

// Shows that long work goes on while the keyboard is not read: once the work
// has taken about half a second, a small black-on-white double-line box with
// a shadow, " Reading... 37% ", over the top of the window (where the
// search's not-found box goes). It is updated a few times a second and taken
// down, with the screen under it restored, when the object goes; work that
// ends sooner never shows it.
//
// Work the user may stop (End, the search) is stopped by Escape while the box
// shows: the key is taken, Stopped() says so, and the work ends at its next
// look at the box.
class ProgressBox {
public:
    enum class Stoppable : bool { No, Yes };
    // total: the amount of work, for instance the file's size in bytes;
    // label: what the work is, at most 12 characters ("Reading...").
    ProgressBox(Machine& pc, int64_t total, std::string_view label = "Reading...",
                Stoppable stoppable = Stoppable::No);
    ~ProgressBox();
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    // How far the work has come, out of total. Cheap enough to call often.
    void Update(int64_t done);
    bool Shown() const { return !saved_.empty(); }
    // Escape stopped the work.
    bool Stopped() const { return stopped_; }

private:
    void Show();
    void Draw(int percent);
    bool EscapeTaken();
    static uint32_t TicksBetween(uint32_t from, uint32_t to);

    Machine& pc_;
    int64_t total_;
    std::string label_;
    uint32_t startTick_;
    uint32_t drawnTick_ = 0;
    int drawnPercent_ = -1;
    bool stoppable_;
    bool stopped_ = false;
    std::vector<int16_t> saved_;
    int16_t saveRight_ = 80;  // the screen's width when the box was shown
    int16_t shift_ = 0;       // columns right of where 80 columns place it
};

}  // namespace orvante
