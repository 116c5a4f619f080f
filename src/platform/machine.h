#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bios_data_area.h"
#include "platform/display_adapter.h"
#include "platform/dos_kernel.h"
#include "platform/host.h"
#include "platform/interrupt_vectors.h"
#include "platform/io_ports.h"
#include "platform/keyboard_bios.h"
#include "platform/mouse_driver.h"
#include "platform/side_processors.h"
#include "platform/video_bios.h"
#include "platform/video_memory.h"

namespace orvante {

class DosFileSystem;
class PrinterDevice;

// How a machine is built. The default is the PC the program was drawn for: a
// VGA in colour text mode 3, 80 x 25, a mouse driver, DOS 6.22.
struct MachineConfig {
    DisplayAdapter adapter = DisplayAdapter::VgaColor;
    uint8_t columns = 80;
    uint8_t rows = 25;
    bool mouseDriver = true;
    DosVersion dos{6, 22};
    uint32_t startTicks = 0;  // the BIOS tick count at power-on
};

// Everything a real PC would hold for this program: video memory and the
// BIOS video state, the BIOS data area, keyboard buffer, timer, ports,
// interrupt vectors, mouse driver and DOS. The program's own state for each
// subsystem hangs off it too (State<T>), so a test starts from a clean
// machine by building a new one.
class Machine {
public:
    // The host runs the machine: the terminal, or the headless host of tests.
    Machine(MachineConfig config, Host& host);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineConfig& Config() const { return config_; }
    const AdapterAnswers& Adapter() const { return adapter_; }

    VideoMemory& Memory() { return memory_; }
    VideoBios& Video() { return video_; }
    BiosDataArea& Bda() { return bda_; }
    IoPorts& Ports() { return ports_; }
    KeyboardBios& Keyboard() { return keyboard_; }
    MouseDriver& Mouse() { return mouse_; }
    InterruptVectors& Vectors() { return vectors_; }
    DosKernel& Dos() { return dos_; }
    DosFileSystem& Files() {
        if (DosFileSystem* files = files_.get()) [[likely]]
            return *files;
        return MakeFiles();
    }
    PrinterDevice& Printer();  // PRN, the host's print spooler
    // The host's other processors, lent for work that splits into jobs.
    SideProcessors& Processors() { return processors_; }

    // The timer tick count at 0040:006C, brought up to date from the host's
    // clock (about 18.2 ticks a second).
    uint32_t TickCount();
    // The timer interrupt's side: brings 0040:006C up to date, without polling.
    uint32_t UpdateTickCount();
    // When the tick count next changes, on the host's clock.
    uint64_t NextTickMicros();

    Host& GetHost() { return *host_; }

    // Every poll of the keyboard, the mouse or the clock comes here. A poll
    // with no work since the one before lets the host sleep until input comes
    // or the next tick is due; otherwise the host only takes in what arrived.
    void PollHost();
    // Services that do real work (DOS, video BIOS) note it, so that polls
    // between units of work are not taken for idle ones, and long work still
    // lets the host refresh the display now and then.
    void NoteWork() {
        if ((++work_ & 0x3FF) == 0) [[unlikely]]
            host_->Busy(*this);
    }
    // The program's next wait for input ends by then at the latest (on the
    // host's clock), however far the next tick is: for work the host does
    // beside the PC that the program looks at while it waits (text still
    // arriving). Once, for the next wait.
    void WakeBy(uint64_t micros) { wakeBy_ = micros < wakeBy_ ? micros : wakeBy_; }
    // How often the program has polled the host: a cache of host state made
    // before the last poll may be out of date (the program has waited).
    uint64_t PollCount() const { return polls_; }

    // The program's state of one subsystem, created on first use.
    template <class T>
    T& State() {
        // The first few types are found in a plain array, without going
        // through the vector that owns them.
        const size_t index = StateIndex<T>();
        if (index < kQuickStates) [[likely]] {
            if (void* state = quickStates_[index]) [[likely]]
                return *static_cast<T*>(state);
        }
        return MakeState<T>(index);
    }

private:
    MachineConfig config_;
    AdapterAnswers adapter_;
    Host* host_;
    VideoMemory memory_;
    BiosDataArea bda_;
    IoPorts ports_;
    VideoBios video_;
    KeyboardBios keyboard_;
    MouseDriver mouse_;
    InterruptVectors vectors_;
    DosKernel dos_;
    std::unique_ptr<DosFileSystem> files_;
    std::unique_ptr<PrinterDevice> printer_;
    SideProcessors processors_;
    uint64_t work_ = 0;
    uint64_t workAtLastPoll_ = 0;
    unsigned idlePolls_ = 0;
    uint64_t polls_ = 0;
    uint64_t wakeBy_ = UINT64_MAX;
    DosFileSystem& MakeFiles();
    static size_t NextStateIndex() {
        static size_t next = 0;
        return next++;
    }
    // A slot per state type, numbered once per process: the file toolkit
    // reaches its state several times per line read, and hashing a type's
    // name each time cost more than the reading.
    template <class T>
    static size_t StateIndex() {
        static const size_t index = NextStateIndex();
        return index;
    }
    template <class T>
    [[gnu::noinline]] T& MakeState(size_t index) {
        if (index >= states_.size()) states_.resize(index + 1);
        if (!states_[index]) states_[index] = std::make_shared<T>();
        if (index < kQuickStates) quickStates_[index] = states_[index].get();
        return *static_cast<T*>(states_[index].get());
    }
    static constexpr size_t kQuickStates = 32;
    std::array<void*, kQuickStates> quickStates_{};
    std::vector<std::shared_ptr<void>> states_;
};

}  // namespace orvante
