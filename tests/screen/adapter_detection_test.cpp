/*
 * Checks how the display adapter is recognised and what follows from it. Each test builds a
 * headless machine, runs DetectAdapter or a function that triggers it, and reads adapter type,
 * video segment, retrace port or mouse cell size from VideoState. Read counters on the status
 * ports show how much probing took place, which the state alone could not tell. A machine keeps
 * its first detection result, while the mouse cell size is worked out again from the current mode,
 * so another adapter needs another machine.
 */
#include <gtest/gtest.h>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "screen/direct_video.h"
#include "screen/output_primitives.h"

namespace orvante {
namespace {

// Labels failure messages. The switch has no default, so a compiler that checks enum switches can
// warn about a missing enumerator; the final return covers values outside the list.
const char* Name(DisplayAdapter adapter) {
    switch (adapter) {
        case DisplayAdapter::Mda:
            return "MDA";
        case DisplayAdapter::Hercules:
            return "Hercules";
        case DisplayAdapter::Cga:
            return "CGA";
        case DisplayAdapter::EgaMono:
            return "EGA mono";
        case DisplayAdapter::EgaColor:
            return "EGA colour";
        case DisplayAdapter::Ega200Line:
            return "EGA 200-line";
        case DisplayAdapter::McgaMono:
            return "MCGA mono";
        case DisplayAdapter::McgaColor:
            return "MCGA colour";
        case DisplayAdapter::VgaColor:
            return "VGA colour";
        case DisplayAdapter::VgaMono:
            return "VGA mono";
        case DisplayAdapter::VgaMonoOnColorPort:
            return "VGA mono on colour port";
    }
    return "?";
}

TEST(AdapterDetection, EveryAdapterGetsItsTypeSegmentAndRetracePort) {
    struct Case {
        DisplayAdapter adapter;
        int16_t type;
        uint16_t segment;
        uint16_t retracePort;
    };
    // The types run from 1 to 11, which leaves 0 free for a machine without detection. Only the
    // CGA row has a retrace port.
    const Case cases[] = {
        {DisplayAdapter::Mda, 1, 0xB000, 0},
        {DisplayAdapter::Hercules, 2, 0xB000, 0},
        {DisplayAdapter::Cga, 3, 0xB800, 0x3DA},
        {DisplayAdapter::EgaMono, 4, 0xB000, 0},
        {DisplayAdapter::EgaColor, 5, 0xB800, 0},
        {DisplayAdapter::VgaMono, 6, 0xB000, 0},
        {DisplayAdapter::VgaColor, 7, 0xB800, 0},
        {DisplayAdapter::McgaMono, 8, 0xB800, 0},
        {DisplayAdapter::McgaColor, 9, 0xB800, 0},
        {DisplayAdapter::Ega200Line, 10, 0xB800, 0},
        {DisplayAdapter::VgaMonoOnColorPort, 11, 0xB800, 0},
    };
    for (const auto& c : cases) {
        HeadlessPc pc(MachineConfig{.adapter = c.adapter});
        DetectAdapter(pc.machine);
        const auto& state = VideoState(pc.machine);
        EXPECT_EQ(state.AdapterType, c.type) << Name(c.adapter);
        EXPECT_EQ(state.VideoSegment, c.segment) << Name(c.adapter);
        EXPECT_EQ(state.RetracePort, c.retracePort) << Name(c.adapter);
    }
}

TEST(AdapterDetection, AVgaReportingColourOnTheMonochromePortIsVgaMono) {
    // Display code 8 with a monochrome CRT byte: the segment follows the CRT
    // byte, the type is VGA in monochrome operation.
    HeadlessPc pc;
    // 3B4h is the monochrome CRT controller port. It is set before detection, because a change
    // made afterwards would be ignored.
    pc.machine.Bda().Write16(BiosDataArea::kCrtPort, 0x3B4);
    DetectAdapter(pc.machine);
    EXPECT_EQ(VideoState(pc.machine).AdapterType, 6);
    EXPECT_EQ(VideoState(pc.machine).VideoSegment, 0xB000);
}

TEST(AdapterDetection, TheHerculesTestReadsTheMonochromeStatusPortOnlyOnTheMonochromePort) {
    struct Case {
        DisplayAdapter adapter;
        uint64_t reads;  // 0 for "fewer than a full test"
    };
    // Where bit 7 does not change, the test takes one read plus 32768 more, 32769 in all. The
    // comparison is exact, so a 0 here means that not one read may happen.
    const Case cases[] = {
        {DisplayAdapter::Mda, 1 + 32768},
        {DisplayAdapter::VgaMono, 1 + 32768},
        {DisplayAdapter::EgaMono, 1 + 32768},
        {DisplayAdapter::VgaColor, 0},
        {DisplayAdapter::Cga, 0},
    };
    for (const auto& c : cases) {
        HeadlessPc pc(MachineConfig{.adapter = c.adapter});
        DetectAdapter(pc.machine);
        EXPECT_EQ(pc.machine.Ports().ReadCount(IoPorts::kMonoStatus), c.reads) << Name(c.adapter);
        // Detection leaves the colour status port unread, even on the CGA, the one adapter that
        // gets a retrace port.
        EXPECT_EQ(pc.machine.Ports().ReadCount(IoPorts::kColorStatus), 0u) << Name(c.adapter);
    }

    // A Hercules card is recognised at the first change of bit 7.
    HeadlessPc hercules(MachineConfig{.adapter = DisplayAdapter::Hercules});
    DetectAdapter(hercules.machine);
    EXPECT_GT(hercules.machine.Ports().ReadCount(IoPorts::kMonoStatus), 1u);
    EXPECT_LT(hercules.machine.Ports().ReadCount(IoPorts::kMonoStatus), 1u + 32768u);
}

TEST(AdapterDetection, RunsOnceAndKeepsItsFirstResultAfterAModeChange) {
    HeadlessPc pc(MachineConfig{.adapter = DisplayAdapter::Mda});
    DetectAdapter(pc.machine);
    // Taken after the first detection, so that equality at the end proves that neither later call
    // probed the port again.
    const uint64_t reads = pc.machine.Ports().ReadCount(IoPorts::kMonoStatus);

    // Another program switches to a colour mode behind our back.
    pc.machine.Bda().Write16(BiosDataArea::kCrtPort, 0x3D4);
    pc.machine.Bda().Write8(BiosDataArea::kVideoMode, 3);
    DetectAdapter(pc.machine);
    ComputeMouseCellSize(pc.machine);
    EXPECT_EQ(VideoState(pc.machine).AdapterType, 1);
    EXPECT_EQ(VideoState(pc.machine).VideoSegment, 0xB000);
    EXPECT_EQ(pc.machine.Ports().ReadCount(IoPorts::kMonoStatus), reads);
}

TEST(AdapterDetection, TheFirstScreenOperationDetectsAndWritesToTheAdaptersMemory) {
    HeadlessPc pc(MachineConfig{.adapter = DisplayAdapter::Mda});
    // Segment 0 is the state before detection, so the clearing has to trigger detection before it
    // can know where to write.
    EXPECT_EQ(VideoState(pc.machine).VideoSegment, 0);
    ClearRegion(pc.machine, 2, 3, 2, 3, 0x70);
    EXPECT_EQ(VideoState(pc.machine).AdapterType, 1);
    // The monochrome adapter shows B000h: the blank lands where the user sees it.
    EXPECT_EQ(CellAt(pc.machine, 2, 3), 0x7020);
    // The same cell in colour memory: (2 - 1) * 160 + (3 - 1) * 2 = 164 bytes, written here as 2 *
    // 80 + 4. It must still hold the blank in attribute 07h.
    EXPECT_EQ(pc.machine.Memory().ReadCell({0xB800, 2 * 80 + 4}), 0x0720);
}

TEST(MouseCellSize, FollowsColumnsRowsAdapterAndDosVersion) {
    struct Case {
        const char* what;
        DisplayAdapter adapter;
        uint8_t columns;
        uint8_t rows;
        DosVersion dos;
        uint8_t width;
        uint8_t height;
    };
    // Width is 8 at 80 columns and 16 at 40 and 132. In these cases height is 7 where three things
    // meet: at least 44 rows, DOS 10 or later, and an adapter other than CGA that works at B800h.
    // The 43 and 44 row cases mark the edge.
    const Case cases[] = {
        {"80 x 25 VGA", DisplayAdapter::VgaColor, 80, 25, {6, 22}, 8, 8},
        {"40-column VGA", DisplayAdapter::VgaColor, 40, 25, {6, 22}, 16, 8},
        {"50-row VGA, DOS 5", DisplayAdapter::VgaColor, 80, 50, {5, 0}, 8, 8},
        {"50-row VGA, DOS 10", DisplayAdapter::VgaColor, 80, 50, {10, 0}, 8, 7},
        {"50-row VGA, DOS 20", DisplayAdapter::VgaColor, 80, 50, {20, 0}, 8, 7},
        {"43-row EGA, DOS 10", DisplayAdapter::EgaColor, 80, 43, {10, 0}, 8, 8},
        {"44-row EGA, DOS 10", DisplayAdapter::EgaColor, 80, 44, {10, 0}, 8, 7},
        {"50-row MCGA, DOS 10", DisplayAdapter::McgaColor, 80, 50, {10, 0}, 8, 7},
        {"50-row CGA, DOS 10", DisplayAdapter::Cga, 80, 50, {10, 0}, 8, 8},
        {"50-row VGA on B000h, DOS 10", DisplayAdapter::VgaMono, 80, 50, {10, 0}, 8, 8},
        {"50-row colour-port VGA mono, DOS 10",
         DisplayAdapter::VgaMonoOnColorPort,
         80,
         50,
         {10, 0},
         8,
         7},
        {"132 columns", DisplayAdapter::VgaColor, 132, 25, {6, 22}, 16, 8},
    };
    for (const auto& c : cases) {
        HeadlessPc pc(MachineConfig{
            .adapter = c.adapter, .columns = c.columns, .rows = c.rows, .dos = c.dos});
        ComputeMouseCellSize(pc.machine);
        // DetectAdapter is not called here, so a type other than 0 proves that
        // ComputeMouseCellSize ran detection itself.
        EXPECT_NE(VideoState(pc.machine).AdapterType, 0) << c.what;
        EXPECT_EQ(VideoState(pc.machine).MouseCellWidth, c.width) << c.what;
        EXPECT_EQ(VideoState(pc.machine).MouseCellHeight, c.height) << c.what;
    }
}

TEST(MouseCellSize, IsRecomputedFromTheCurrentMode) {
    HeadlessPc pc(MachineConfig{.rows = 50, .dos = {10, 0}});
    ComputeMouseCellSize(pc.machine);
    EXPECT_EQ(VideoState(pc.machine).MouseCellWidth, 8);
    EXPECT_EQ(VideoState(pc.machine).MouseCellHeight, 7);

    // Rows are stored less one, so 24 means 25 rows. The cell goes from 8 x 7 to 16 x 8.
    pc.machine.Bda().Write16(BiosDataArea::kColumns, 40);
    pc.machine.Bda().Write8(BiosDataArea::kRowsMinusOne, 24);
    ComputeMouseCellSize(pc.machine);
    EXPECT_EQ(VideoState(pc.machine).MouseCellWidth, 16);
    EXPECT_EQ(VideoState(pc.machine).MouseCellHeight, 8);
}

}  // namespace
}  // namespace orvante
