#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "headless/headless_host.h"
#include "screen/console.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"
#include "viewer_test_support.h"

namespace orvante::testing {

// The window's machine set up on a file of the given bytes, in a folder of
// its own, for a test that opens it itself; the window closed afterwards.
class ViewedFile {
public:
    explicit ViewedFile(const std::string& bytes, std::string name = "RANDOM.TXT",
                        int16_t filter = 1)
        : name_(std::move(name)) {
        dir_.Write(name_, bytes);
        EXPECT_TRUE(pc_.machine.Files().SetCurrentHostDirectory(dir_.Path()));
        Locate(M(), 3, 2);
        SetUpWindow(M(), V(), name_, 76, 18, 0x1E, filter);
    }
    ~ViewedFile() { CloseWindow(M(), V()); }

    Machine& M() { return pc_.machine; }
    ViewerState& V() { return Viewer(pc_.machine); }
    HeadlessHost& Host() { return pc_.host; }
    std::string& Name() { return name_; }

private:
    HeadlessPc pc_;
    TempFolder dir_;
    std::string name_;
};

}  // namespace orvante::testing
