#pragma once
// The program's window on a file of a benchmark's folder, its first page
// read, as the key loop finds it; closed again when the object goes.
#include <cstdint>
#include <string>

#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "screen/console.h"
#include "viewer/paging.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante::bench {

struct BenchWindow {
    BenchWindow(const std::string& folder, std::string name) {
        pc.machine.Files().SetCurrentHostDirectory(folder);
        Locate(pc.machine, 3, 2);
        SetUpWindow(pc.machine, v, name, 76, 18, attr, 1);
        DrawFrame(pc.machine, v, attr);
        opened = OpenAndReadFirstPage(pc.machine, v, name);
    }
    ~BenchWindow() { CloseWindow(pc.machine, v); }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    HeadlessPc pc;
    ViewerState& v = Viewer(pc.machine);
    int16_t attr = 0x1E;
    bool opened = false;
};

}  // namespace orvante::bench
