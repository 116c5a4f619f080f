#include "platform/command_interpreter.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_file_system.h"
#include "platform/dos_upper_case.h"
#include "platform/machine.h"
#include "platform/printer_device.h"
#include "platform/utf8.h"

namespace orvante {

namespace {

// A copy reads and prints in pieces of this size.
constexpr size_t kCopyPiece = 32768;

constexpr std::string_view kOneCopied = "        1 file(s) copied\r\n";
constexpr std::string_view kNoneCopied = "        0 file(s) copied\r\n";

// The interpreter's own critical-error handler, registered once per machine,
// and what it needs to know while a copy runs.
struct InterpreterState {
    std::optional<FarPointer> handler;
    char sourceDrive = 'C';
    bool aborted = false;  // the user answered Abort: the copy ends silently
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

enum class Answer { Abort, Retry, Fail };

// Host text as the PC shows it: each character in code page 437, the
// placeholder 254 where the code page has none, control characters as blanks.
std::string PcText(std::string_view host) {
    std::string text;
    const auto* bytes = reinterpret_cast<const uint8_t*>(host.data());
    for (size_t at = 0; at < host.size();) {
        const Utf8Character c = DecodeUtf8(bytes + at, host.size() - at);
        const auto one = c.kind == Utf8Character::Kind::Valid
                             ? Utf8ToCp437(host.substr(at, c.length))
                             : std::nullopt;
        at += c.length;
        if (!one) {
            text += static_cast<char>(254);
        } else if (static_cast<uint8_t>((*one)[0]) < 32 || (*one)[0] == 127) {
            text += ' ';
        } else {
            text += *one;
        }
    }
    return text;
}

// DOS's question after a device failure, answered from the keyboard, with
// the detail line below the problem when there is one (the spooler's own
// message), cut so that it never runs onto the next row. Keys other than A,
// R and F are not taken as an answer.
Answer AskAbortRetryFail(Machine& pc, std::string_view problem, std::string_view detail = {}) {
    auto& dos = pc.Dos();
    dos.WriteString(problem);
    dos.WriteString("\r\n");
    if (!detail.empty()) {
        const VideoModeInfo mode = pc.Video().GetVideoMode();
        const uint8_t column = pc.Video().GetCursor(mode.activePage).column;
        const size_t width = mode.columns > column ? size_t{mode.columns} - column : 0;
        const std::string line = PcText(detail).substr(0, width);
        dos.WriteString(line);
        // A full row has already taken the cursor to the next one.
        if (line.size() < width) dos.WriteString("\r\n");
    }
    dos.WriteString("Abort, Retry, Fail?");
    for (;;) {
        const Keystroke key = pc.Keyboard().Read();
        const char c = static_cast<char>(key.character & ~0x20);
        if (key.character == 0 || (c != 'A' && c != 'R' && c != 'F')) continue;
        dos.WriteCharacter(static_cast<uint8_t>(c));
        dos.WriteString("\r\n");
        return c == 'A' ? Answer::Abort : c == 'R' ? Answer::Retry : Answer::Fail;
    }
}

std::string ReadProblem(CriticalError criticalError) {
    switch (criticalError) {
        case CriticalError::WriteProtect:
            return "Write protect error";
        case CriticalError::DriveNotReady:
            return "Not ready";
        case CriticalError::WriteFault:
            return "Write fault error";
        case CriticalError::ReadFault:
            return "Read fault error";
        default:
            return "General failure";
    }
}

// Vector 24h holds the interpreter's handler while it runs, as COMMAND.COM's
// own handler is in place while it copies: a failing drive is asked about.
// Abort is answered to DOS as fail; the copy then ends itself without a report.
class CriticalErrorScope {
public:
    explicit CriticalErrorScope(Machine& pc) : pc_(pc) {
        auto& state = pc.State<InterpreterState>();
        if (!state.handler) {
            state.handler = pc.Vectors().RegisterCriticalErrorHandler([&pc](uint8_t number) {
                auto& s = pc.State<InterpreterState>();
                std::string problem =
                    ReadProblem(static_cast<CriticalError>(number)) + " reading drive ";
                problem += s.sourceDrive;
                switch (AskAbortRetryFail(pc, problem)) {
                    case Answer::Retry:
                        return uint8_t{1};
                    case Answer::Abort:
                        s.aborted = true;
                        return uint8_t{3};
                    case Answer::Fail:
                        return uint8_t{3};
                }
                return uint8_t{3};
            });
        }
        saved_ = pc.Vectors().Get(InterruptVectors::kCriticalError);
        pc.Vectors().Set(InterruptVectors::kCriticalError, *state.handler);
    }
    ~CriticalErrorScope() { pc_.Vectors().Set(InterruptVectors::kCriticalError, saved_); }
    CriticalErrorScope(const CriticalErrorScope&) = delete;
    CriticalErrorScope& operator=(const CriticalErrorScope&) = delete;

private:
    Machine& pc_;
    FarPointer saved_{};
};

char DriveOf(Machine& pc, std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') return DosUpper(path.substr(0, 1))[0];
    return static_cast<char>('A' + pc.Files().GetCurrentDrive());
}

void ReportOpenFailure(Machine& pc, DosError error, std::string_view source) {
    auto& dos = pc.Dos();
    if (error == DosError::AccessDenied) {
        dos.WriteString("Access denied - ");
        dos.WriteString(source);
        dos.WriteString("\r\n");
    } else if (error != DosError::FailOnCriticalError) {
        // The drive's own question has been asked and answered otherwise.
        dos.WriteString("File not found - ");
        dos.WriteString(source);
        dos.WriteString("\r\n");
    }
    dos.WriteString(kNoneCopied);
}

// The name a print job is queued under: the file's host name where it is
// plain printable ASCII (what any queue shows as it is), else its DOS name.
std::string JobTitle(Machine& pc, std::string_view source) {
    const auto host = pc.Files().HostPathOf(source);
    if (!host.Ok()) return {};
    const std::string& path = host.value;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (!name.empty() && std::ranges::all_of(name, [](char c) { return c >= ' ' && c <= '~'; })) {
        return name;
    }
    const std::string dosPath = pc.Files().DosPathOf(path);
    return Cp437TextToUtf8(dosPath.substr(dosPath.find_last_of('\\') + 1));
}

void CopyToPrinter(Machine& pc, std::string_view source) {
    auto& state = pc.State<InterpreterState>();
    state.aborted = false;
    state.sourceDrive = DriveOf(pc, source);
    CriticalErrorScope scope(pc);

    auto& files = pc.Files();
    auto& printer = pc.Printer();
    auto& dos = pc.Dos();
    const auto opened = files.Open(source, 0);
    if (!opened.Ok()) {
        if (!state.aborted) ReportOpenFailure(pc, opened.error, source);
        return;
    }
    const uint16_t handle = opened.value;
    const std::string title = JobTitle(pc, source);
    files.AwaitWholeText(handle);  // a compressed file prints whole
    std::vector<uint8_t> piece(kCopyPiece);
    // Each pass prints the whole file as one job; a retry starts it again
    // from the first byte, since a spooler job cannot be continued. A job
    // the spooler already has is waited for again instead, never given twice.
    for (;;) {
        bool printed = printer.JobHandedOver() || printer.Open(title);
        while (printed && !printer.JobHandedOver()) {
            const auto read = files.Read(handle, piece);
            if (!read.Ok()) {
                // The file could not be read to its end: nothing of it is
                // printed.
                printer.Cancel();
                static_cast<void>(files.Close(handle));  // opened to read: nothing to lose
                if (!state.aborted) dos.WriteString(kNoneCopied);
                return;
            }
            if (read.value == 0) break;
            printed = printer.Write(std::span<const uint8_t>(piece.data(), read.value));
        }
        if (printed) printed = printer.Close();
        if (printed) {
            static_cast<void>(files.Close(handle));
            dos.WriteString(kOneCopied);
            return;
        }
        const Answer answer =
            AskAbortRetryFail(pc, "Not ready writing device PRN", printer.SpoolerMessage());
        if (answer != Answer::Retry) {
            printer.Cancel();
            static_cast<void>(files.Close(handle));
            if (answer == Answer::Fail) dos.WriteString(kNoneCopied);
            return;
        }
        if (!printer.JobHandedOver() && !files.MoveFilePointer(handle, 0, 0).Ok()) {
            // The file cannot be read again from its start: the copy ends as
            // one whose file cannot be read.
            static_cast<void>(files.Close(handle));
            dos.WriteString(kNoneCopied);
            return;
        }
    }
}

}  // namespace

uint8_t RunCommandInterpreter(Machine& pc, std::string_view tail) {
    if (const size_t end = tail.find('\r'); end != std::string_view::npos) {
        tail = tail.substr(0, end);
    }
    tail = Trim(tail);
    // Without /C there is no command to run; an interactive prompt is not
    // offered.
    if (tail.size() < 2 || tail[0] != '/' || (tail[1] != 'C' && tail[1] != 'c')) return 0;
    const std::string_view command = Trim(tail.substr(2));
    if (command.empty()) return 0;

    size_t wordEnd = 0;
    while (wordEnd < command.size() && !IsBlank(command[wordEnd]))
        ++wordEnd;
    if (DosUpper(command.substr(0, wordEnd)) == "COPY") {
        // copy FILE prn: the destination is the last word, the file all that
        // comes before it.
        const std::string_view arguments = Trim(command.substr(wordEnd));
        size_t lastStart = arguments.size();
        while (lastStart > 0 && !IsBlank(arguments[lastStart - 1]))
            --lastStart;
        const std::string destination = DosUpper(arguments.substr(lastStart));
        const std::string_view source = Trim(arguments.substr(0, lastStart));
        if (!source.empty() && (destination == "PRN" || destination == "PRN:")) {
            CopyToPrinter(pc, source);
            return 0;
        }
    }
    pc.Dos().WriteString("Bad command or file name\r\n");
    return 0;
}

}  // namespace orvante
