#include "platform/machine.h"

#include "platform/command_interpreter.h"
#include "platform/dos_file_system.h"
#include "platform/printer_device.h"

namespace orvante {

namespace {

// The PIT runs at 1,193,182 Hz and the BIOS counts one tick per 65,536 of its
// cycles; the count wraps at midnight.
constexpr uint64_t kPitHz = 1193182;
constexpr uint64_t kMicrosPerTickNumerator = 65536ull * 1000000ull;
constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace

Machine::Machine(MachineConfig config, Host& host)
    : config_(config),
      adapter_(AnswersOf(config.adapter)),
      host_(&host),
      ports_(adapter_),
      video_(*this),
      keyboard_(*this),
      mouse_(*this, config.mouseDriver),
      dos_(*this, config.dos) {
    const bool mono = adapter_.textMode == 7;
    bda_.Write8(BiosDataArea::kVideoMode, adapter_.textMode);
    bda_.Write16(BiosDataArea::kColumns, config.columns);
    bda_.Write16(BiosDataArea::kPageSize, TextPageBytes({config.columns, config.rows}));
    bda_.Write8(BiosDataArea::kRowsMinusOne, static_cast<uint8_t>(config.rows - 1));
    bda_.Write16(BiosDataArea::kCrtPort, adapter_.crtPort);
    bda_.Write8(BiosDataArea::kActivePage, 0);
    // The power-on cursor: an underline on the last two lines of the cell.
    bda_.Write16(BiosDataArea::kCursorShape, mono ? 0x0B0C : 0x0607);
    bda_.Write16(BiosDataArea::kKeyboardHead, BiosDataArea::kKeyboardBufferStart);
    bda_.Write16(BiosDataArea::kKeyboardTail, BiosDataArea::kKeyboardBufferStart);
    bda_.Write16(BiosDataArea::kKeyboardBufferStartWord, BiosDataArea::kKeyboardBufferStart);
    bda_.Write16(BiosDataArea::kKeyboardBufferEndWord, BiosDataArea::kKeyboardBufferEnd);
    bda_.Write32(BiosDataArea::kTickCount, config.startTicks % kTicksPerDay);

    // Text memory after power-on: blanks in white on black on every page.
    for (uint32_t i = 0; i < VideoMemory::kSize; i += 2) {
        memory_.Data()[i] = ' ';
        memory_.Data()[i + 1] = 0x07;
    }

    // A mouse driver hooks INT 33h; without one the vector is empty.
    if (config.mouseDriver) vectors_.Set(InterruptVectors::kMouse, FarPointer{0xC800, 0x0010});
    // DOS's own critical-error handler (the one COMMAND.COM installs) fails
    // the request; the program installs its own while its file routines run.
    vectors_.Set(InterruptVectors::kCriticalError,
                 vectors_.RegisterCriticalErrorHandler([](uint8_t) -> uint8_t { return 3; }));
    // The command interpreter COMSPEC names is built in.
    dos_.RegisterProgram(kCommandInterpreterPath, RunCommandInterpreter);
}

Machine::~Machine() = default;

DosFileSystem& Machine::MakeFiles() {
    files_ = std::make_unique<DosFileSystem>(*this);
    return *files_;
}

PrinterDevice& Machine::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<PrinterDevice>();
        // A copy to a slow spooler is long work: the host takes in keys and
        // shows the screen meanwhile, as a PC goes on serving its keyboard.
        printer_->SetWhileBusy([this] { host_->Busy(*this); });
    }
    return *printer_;
}

uint32_t Machine::TickCount() {
    PollHost();
    return UpdateTickCount();
}

uint32_t Machine::UpdateTickCount() {
    const uint64_t elapsed = host_->NowMicros() * kPitHz / kMicrosPerTickNumerator;
    const auto ticks = static_cast<uint32_t>((config_.startTicks + elapsed) % kTicksPerDay);
    bda_.Write32(BiosDataArea::kTickCount, ticks);
    return ticks;
}

uint64_t Machine::NextTickMicros() {
    const uint64_t elapsed = host_->NowMicros() * kPitHz / kMicrosPerTickNumerator;
    return ((elapsed + 1) * kMicrosPerTickNumerator + kPitHz - 1) / kPitHz;
}

void Machine::PollHost() {
    ++polls_;
    if (work_ == workAtLastPoll_) {
        // Two polls in a row with nothing done between them: the program is
        // waiting, so the host may sleep until something happens.
        if (++idlePolls_ >= 2) {
            const bool noKey = keyboard_.Empty();
            const uint64_t tick = NextTickMicros();
            host_->Idle(*this, wakeBy_ < tick ? wakeBy_ : tick);
            wakeBy_ = UINT64_MAX;
            // A key that came in is input the program has yet to see: the
            // next poll on its way to the keyboard (the clock, the mouse)
            // does not sleep again.
            if (noKey && !keyboard_.Empty()) idlePolls_ = 0;
            return;
        }
    } else {
        idlePolls_ = 0;
        workAtLastPoll_ = work_;
    }
    host_->Poll(*this);
}

}  // namespace orvante
