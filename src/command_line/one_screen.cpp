#include "command_line/one_screen.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <span>
#include <thread>

#include "platform/byte_stream.h"
#include "platform/spool.h"
#include "platform/stream_text.h"
#include "viewer/line_preparation.h"
#include "viewer/text_detection.h"

namespace orvante {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Keeps what reaches it up to one byte past the most looked at, then
// refuses more: the copy stops there.
class KeptText : public ByteSink {
public:
    bool Write(std::span<const uint8_t> bytes) override {
        const size_t room = kOneScreenMostBytes + 1 - text.size();
        text.append(reinterpret_cast<const char*>(bytes.data()), std::min(room, bytes.size()));
        return bytes.size() < room;
    }
    std::string text;
};

// A file read from a position without moving the descriptor's own, which
// a duplicate of it shares.
class PositionedSource : public ByteSource {
public:
    PositionedSource(int fd, off_t at) : fd_(fd), at_(at) {}
    StreamRead Read(std::span<uint8_t> into) override {
        for (;;) {
            const ssize_t n = ::pread(fd_, into.data(), into.size(), at_);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return {StreamRead::Status::Failed, 0, errno};
            if (n == 0) return {StreamRead::Status::End, 0, 0};
            at_ += n;
            return {StreamRead::Status::Data, static_cast<size_t>(n), 0};
        }
    }

private:
    int fd_;
    off_t at_;
};

}  // namespace

OneScreen JudgeOneScreen(std::string_view text, bool complete) {
    if (text.size() > kOneScreenMostBytes) return OneScreen::TooLarge;
    const FileText shown =
        TextOfSample(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // As the viewer: a byte-order mark that begins UTF-8 text is not shown.
    if (shown == FileText::Utf8 && text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    int lines = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        // A line still arriving is measured once it has ended: a sequence
        // cut in two shows as characters until then.
        if (end == std::string_view::npos && !complete) {
            return lines < kOneScreenLines ? OneScreen::Undecided : OneScreen::TooLarge;
        }
        const std::string_view line =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (++lines > kOneScreenLines || PreparedLength(line, shown) > kOneScreenColumns)
            return OneScreen::TooLarge;
        if (end == std::string_view::npos) break;
        at = end + 1;
        if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
    }
    return complete ? OneScreen::Fits : OneScreen::Undecided;
}

std::optional<std::string> FileAsOneScreen(int fd) {
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    PositionedSource in(fd, start < 0 ? 0 : start);
    KeptText kept;
    const TextEnd end = PassText(in, kept, true);
    if (end.status != TextEnd::Status::Complete) return std::nullopt;
    if (JudgeOneScreen(kept.text, true) != OneScreen::Fits) return std::nullopt;
    return std::move(kept.text);
}

std::optional<std::string> StreamAsOneScreen(const Spool& spool) {
    using namespace std::chrono_literals;
    std::string text(kOneScreenMostBytes + 1, '\0');
    for (;;) {
        // Asked before the bytes are read: once it has ended they are all.
        const Spool::Ending ending = spool.End();
        if (ending != Spool::Ending::Arriving && ending != Spool::Ending::Complete)
            return std::nullopt;  // the viewer says what became of the rest
        const int64_t count =
            spool.ReadAt(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
        if (count < 0) return std::nullopt;
        const std::string_view arrived(text.data(), static_cast<size_t>(count));
        switch (JudgeOneScreen(arrived, ending == Spool::Ending::Complete)) {
            case OneScreen::Fits:
                return std::string(arrived);
            case OneScreen::TooLarge:
                return std::nullopt;
            case OneScreen::Undecided:
                break;
        }
        std::this_thread::sleep_for(2ms);
    }
}

}  // namespace orvante
