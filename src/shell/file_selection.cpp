// "Select File Name": the directory dialog, then the file list, whose
// highlighted name becomes the current file.
#include "shell/file_selection.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dosfile/directory_queries.h"
#include "dosfile/toolkit_error.h"
#include "input/file_list_picker.h"
#include "platform/dos_upper_case.h"
#include "screen/console.h"
#include "screen/output_primitives.h"
#include "shell/commands.h"
#include "shell/dialog_box.h"
#include "shell/message_box.h"
#include "shell/shell_state.h"

namespace orvante {

namespace {

const std::string FileSpecMask = "*.*";
constexpr size_t kNameWidth = 12;
// What one line of a message box holds, after its leading blank.
constexpr size_t kMessageWidth = 37;
constexpr size_t kMostPathLines = 3;

// The typed directory as DOS shows a path: backslashes throughout, and a
// host path from the root (a slash first) on drive C:, which is the host's
// root. What is typed the DOS way is kept as it is.
std::string DosFormOf(std::string typed) {
    const bool hostRoot = !typed.empty() && typed.front() == '/';
    std::replace(typed.begin(), typed.end(), '/', '\\');
    return hostRoot ? "C:" + typed : typed;
}

// The path over as many message lines as it needs, at most three; a longer
// one ends in "...".
std::vector<std::string> PathLines(const std::string& path) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < path.size() && lines.size() < kMostPathLines; at += kMessageWidth)
        lines.push_back(std::string(" ").append(path, at, kMessageWidth));
    if (path.size() > kMessageWidth * kMostPathLines) {
        std::string& last = lines.back();
        last.replace(last.size() - 3, 3, "...");
    }
    return lines;
}

// Nothing to pick: the directory is empty, or it could not be listed (it is
// not there or cannot be reached, its drive failed, the names had no room);
// only an empty one is said to have no files. The old name must not stay
// behind to be joined to the new path.
void ReportNoFiles(Machine& pc, const std::string& path, ToolkitError errorCode) {
    std::vector<std::string> lines = {errorCode == ToolkitError::None
                                          ? " No files found in"
                                          : " The files could not be listed in"};
    for (std::string& line : PathLines(path))
        lines.push_back(std::move(line));
    if (errorCode != ToolkitError::None) {
        if (lines.size() < 4) lines.emplace_back();
        lines.push_back(std::string(" ").append(DosErrorReason(errorCode)).append("."));
    }
    const std::vector<std::string_view> shown(lines.begin(), lines.end());
    ShowMessageBox(pc, "         File List Error", shown);
    Shell(pc).CurrentFileName.clear();
}

}  // namespace

void AskFileSpecification(Machine& pc) {
    const auto drive = static_cast<char>(CurrentDrive(pc));
    const std::string driveString(1, drive);
    const std::string directory = CurrentDirectory(pc, driveString);
    // A current directory that has gone, or lies too deep for the host to
    // reach, is offered as the drive alone (which lists it, and so reports
    // it), never as the root.
    const std::string DefaultPath = driveString + ":" + (directory.empty() ? "" : directory + "\\");
    const std::string offer =
        directory.empty() ? DefaultPath + " (cannot be reached)" : DefaultPath;

    DrawDialogBox(pc, "   ORVANTE FILE LIST SPECIFICATION", 9, 15, 39, 5, 0, 7);
    Locate(pc, 12, 17);
    SetColor(pc, 1, 7);
    PrintText(pc, "Current: ", LineEnd::Yes);
    Locate(pc, 12, 26);
    SetColor(pc, 14, 0);
    PrintText(pc, " " + offer + " ", LineEnd::Yes);
    SetColor(pc, 6, 7);
    Locate(pc, 13, 22);
    PrintText(pc, "[Enter To Accept Default]", LineEnd::Yes);
    SetColor(pc, 14, 0);
    Locate(pc, 12, 27);
    std::string typed;
    InputLine(pc, typed);
    // The typed directory always gets its backslash, even when it has one.
    Shell(pc).CurrentPath = typed.empty() ? DefaultPath : DosUpper(DosFormOf(typed) + "\\");
}

void SelectFile(Machine& pc) {
    AskFileSpecification(pc);
    ClearScreen(pc);
    Locate(pc, 1, 1);
    DrawShadeBackdrop(pc, 3, 1);
    const int16_t textAttribute = MakeAttribute(15, 1);
    const int16_t listAttribute = MakeAttribute(14, 3);
    const int16_t barAttribute = MakeAttribute(15, 0);
    const int16_t boxAttribute = MakeAttribute(14, 1);

    ShellState& shell = Shell(pc);
    const std::string specification = shell.CurrentPath + FileSpecMask;
    const int32_t found = CountFiles(pc, specification);
    if (found == 0) {
        ReportNoFiles(pc, shell.CurrentPath, DosErrorCode(pc));
        return;
    }
    // The names live in the string pool while the list is up: as many as
    // it holds are listed, and the count line says so.
    const int32_t room =
        std::max<int32_t>(FreeStringSpace(pc) - static_cast<int32_t>(specification.size()), 0) /
        static_cast<int32_t>(kNameWidth);
    const int32_t n = std::min(found, room);
    if (n <= 0) {
        ReportNoFiles(pc, shell.CurrentPath, ToolkitError::OutOfStringSpace);
        return;
    }

    const auto poolBytes =
        static_cast<int32_t>(specification.size() + kNameWidth * static_cast<size_t>(n));
    ClaimStringSpace(pc, poolBytes);
    std::vector<std::string> FileNames(static_cast<size_t>(n) + 1, std::string(kNameWidth, ' '));
    FileNames[0] = specification;
    ReadFileNames(pc, FileNames);
    const ToolkitError readError = DosErrorCode(pc);
    // Files may have gone since they were counted: only the names read are
    // offered, never blank ones.
    const std::string blank(kNameWidth, ' ');
    int32_t count = 0;
    while (count < n && FileNames[static_cast<size_t>(count) + 1] != blank)
        ++count;
    if (count == 0) {
        ReleaseStringSpace(pc, poolBytes);
        ReportNoFiles(pc, shell.CurrentPath, readError);
        return;
    }

    int16_t key = 0;
    // Fewer names read than counted is the folder changing, not the pool.
    const int32_t shownOf = n < found && count == n ? found : 0;
    PickFile(pc, std::span<const std::string>(FileNames).subspan(1, static_cast<size_t>(count)),
             count, key, textAttribute, listAttribute, barAttribute, boxAttribute, shownOf);
    // Whatever key ended the list, the highlighted name is the choice.
    shell.CurrentFileName = FileNames[static_cast<size_t>(count)];
    ReleaseStringSpace(pc, poolBytes);
}

}  // namespace orvante
