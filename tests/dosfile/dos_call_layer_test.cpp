/*
 * Checks the layer beneath the file routines: how DOS and critical error numbers become toolkit
 * codes, how the machine keeps the last code, how a name is put into the name buffer, and what
 * happens when a device fails during a call. A file routine starts from code 0 and leaves its own
 * result there, so the code has to be read before the next one runs. The critical-error tests
 * compare the interrupt vector and the screen with those taken before the call, because the
 * toolkit answers with a handler of its own and must put the old one back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dosfile/directory_queries.h"
#include "dosfile/dos_call_layer.h"
#include "dosfile/error_mapping.h"
#include "dosfile/line_reader.h"
#include "dosfile/toolkit_error.h"
#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "platform/dos_file_system.h"
#include "temp_tree.h"

namespace orvante {
namespace {

using testing::TempTree;

TEST(DosErrorMapping, DosErrorNumbers) {
    // The index is the DOS error number: want[2] is 53, want[3] is 76. The 34 entries cover 0 to
    // 33; the numbers tried above them give 127, as do entries inside the table such as 7 to 14.
    const std::vector<int16_t> want{0,   127, 53,  76, 78, 75, 52, 127, 127, 127, 127, 127,
                                    127, 127, 127, 77, 75, 74, 53, 64,  58,  61,  67,  62,
                                    80,  81,  82,  83, 84, 73, 85, 86,  87,  127};
    HeadlessPc pc;
    for (uint16_t n = 0; n < want.size(); ++n) {
        MapDosError(pc.machine, static_cast<DosError>(n));
        EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{want[n]}) << "DOS error " << n;
    }
    for (uint16_t n : {uint16_t{34}, uint16_t{200}, uint16_t{65535}}) {
        MapDosError(pc.machine, static_cast<DosError>(n));
        EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{127}) << "DOS error " << n;
    }
}

TEST(DosErrorMapping, CriticalErrorNumbers) {
    // Critical errors count from 0 too, but here 0 is already a fault and gives 70, unlike DOS
    // error 0, which means success.
    const std::vector<int16_t> want{70, 68, 71, 57, 57, 57, 57, 72, 57, 27, 25, 57, 57, 127};
    HeadlessPc pc;
    for (uint16_t n = 0; n < want.size(); ++n) {
        MapCriticalError(pc.machine, n);
        EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{want[n]}) << "critical error " << n;
    }
    MapCriticalError(pc.machine, 255);
    EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{127});
}

TEST(DosErrorState, FlagCodeAndSet) {
    HeadlessPc pc;
    EXPECT_EQ(DosErrorFlag(pc.machine), 0);
    SetDosError(pc.machine, ToolkitError::OutOfStringSpace);
    EXPECT_EQ(DosErrorFlag(pc.machine), -1);
    EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{14});
    EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{14});  // reading leaves it
    // A negative code counts as an error as well: the flag is -1 for it, just as for 14.
    SetDosError(pc.machine, ToolkitError{-3});
    EXPECT_EQ(DosErrorFlag(pc.machine), -1);
    // The next file routine starts from 0; one that succeeds leaves it there.
    EXPECT_EQ(CurrentDirectory(pc.machine, "C").front(), '\\');
    EXPECT_EQ(DosErrorFlag(pc.machine), 0);
    EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{0});
}

TEST(DosErrorState, ASuccessAfterAFailureClearsTheCode) {
    TempTree tree;
    tree.Write("a.txt", "a");
    HeadlessPc pc;
    ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(tree.Path()));
    int16_t handle = 0;
    OpenFile(pc.machine, "MISSING.TXT", handle);
    EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError::FileNotFound);
    OpenFile(pc.machine, "A.TXT", handle);
    EXPECT_EQ(DosErrorFlag(pc.machine), 0);
    CloseFile(pc.machine, handle);
}

TEST(DosName, OneToSeventyEightCharacters) {
    HeadlessPc pc;
    EXPECT_FALSE(MakeDosName(pc.machine, ""));
    EXPECT_TRUE(MakeDosName(pc.machine, std::string(78, 'x')));
    EXPECT_EQ(NameBufferText(pc.machine), std::string(78, 'x'));
    EXPECT_FALSE(MakeDosName(pc.machine, std::string(79, 'x')));
    EXPECT_TRUE(
        MakeDosName(pc.machine, " c:\\Dir\\*.* "));  // unchanged: no trimming, no case change
    EXPECT_EQ(NameBufferText(pc.machine), " c:\\Dir\\*.* ");
}

// The critical-error path: drive A: has no disk.
class CriticalError : public ::testing::Test {
protected:
    CriticalError() {
        // Taken before any call, as the state each routine has to restore.
        before = pc.machine.Vectors().Get(InterruptVectors::kCriticalError);
        screen = CharacterPicture(pc.machine);
    }
    void ExpectCleanExit(ToolkitError code) {
        EXPECT_EQ(DosErrorCode(pc.machine), code);
        EXPECT_EQ(pc.machine.Vectors().Get(InterruptVectors::kCriticalError), before);
        EXPECT_EQ(CharacterPicture(pc.machine), screen);  // nobody was asked anything
    }
    HeadlessPc pc;
    FarPointer before;
    std::vector<std::string> screen;
};

TEST_F(CriticalError, EveryRoutineEndsWithDiskNotReadyAndTheVectorBack) {
    // Starts at a plausible 5, so that the -1 below can only come from OpenFile.
    int16_t handle = 5;
    OpenFile(pc.machine, "A:\\README.TXT", handle);
    EXPECT_EQ(handle, -1);
    ExpectCleanExit(ToolkitError::DiskNotReady);

    EXPECT_EQ(FileExists(pc.machine, "a:*.*"), 0);
    ExpectCleanExit(ToolkitError::DiskNotReady);
    EXPECT_EQ(CountFiles(pc.machine, "B:\\*.*"), 0);
    ExpectCleanExit(ToolkitError::DiskNotReady);
    std::vector<std::string> names{"A:*.*", std::string(12, ' ')};
    ReadFileNames(pc.machine, names);
    EXPECT_EQ(names[1], std::string(12, ' '));
    ExpectCleanExit(ToolkitError::DiskNotReady);
    EXPECT_EQ(CurrentDirectory(pc.machine, "a"), "");
    ExpectCleanExit(ToolkitError::DiskNotReady);
}

TEST_F(CriticalError, TheProgramsOwnHandlerIsBackAfterASuccessToo) {
    bool ran = false;
    const FarPointer own =
        pc.machine.Vectors().RegisterCriticalErrorHandler([&](uint8_t) -> uint8_t {
            ran = true;
            // To DOS, 3 from a critical-error handler means fail the call; it would matter only if
            // this handler were reached.
            return 3;
        });
    pc.machine.Vectors().Set(InterruptVectors::kCriticalError, own);
    // The baseline moves to the new vector, or ExpectCleanExit would look for the handler found at
    // construction.
    before = own;
    EXPECT_EQ(CurrentDrive(pc.machine), 67);
    EXPECT_FALSE(CurrentDirectory(pc.machine, "").empty());
    ExpectCleanExit(ToolkitError::None);
    int16_t handle = 0;
    OpenFile(pc.machine, "A:X", handle);
    ExpectCleanExit(ToolkitError::DiskNotReady);
    EXPECT_FALSE(ran);  // the toolkit's handler answered, not the program's
}

TEST_F(CriticalError, AReadFaultGivesDeviceErrorAndNoBytes) {
    TempTree tree;
    tree.Write("data.txt", "first line\r\nsecond\r\n");
    ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(tree.Path()));
    int16_t handle = 0;
    OpenFile(pc.machine, "DATA.TXT", handle);
    std::string buffer(82, ' ');
    // The fault hits one read and consumes no bytes: the first ReadLine gives an empty string with
    // code 57, the second starts again at the top of the file. An empty result alone does not tell
    // a fault from an empty line, so the code decides.
    pc.machine.Files().InjectReadFault();
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "");
    ExpectCleanExit(ToolkitError{57});
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "first line");
    CloseFile(pc.machine, handle);
}

TEST(AccessDenied, IsCode75UnderEveryDosVersion) {
    TempTree tree;
    // A pipe exists under its name but is not a regular file, so the open is refused with access
    // denied and not reported as a missing file.
    ASSERT_EQ(::mkfifo(tree.Path("pipe").c_str(), 0600), 0);
    for (uint8_t major : {uint8_t{2}, uint8_t{3}, uint8_t{6}}) {
        // The version goes into the configuration before the machine is built, so each round needs
        // a new machine; the folder is shared.
        MachineConfig config;
        config.dos = {major, 0};
        HeadlessPc pc(config);
        ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(tree.Path()));
        int16_t handle = 0;
        OpenFile(pc.machine, "PIPE", handle);
        EXPECT_EQ(handle, -1);
        EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{75}) << "DOS " << int{major};
        MapOpenError(pc.machine, DosError::FileNotFound);  // only access denied is looked into
        EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError::FileNotFound);
    }
}

}  // namespace
}  // namespace orvante
