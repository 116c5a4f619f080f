// Passing a stream's text on: the signatures that say a stream is
// compressed, and each format decoded whole, in pieces, concatenated,
// damaged and cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compressed_bytes.h"
#include "platform/stream_text.h"

namespace orvante {
namespace {

using testing_support::Compress;
using testing_support::NumberedLines;
using Status = TextEnd::Status;

// The view borrows the caller's characters, so the string behind it has to outlive the call that
// reads it.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A stream from memory, given in reads of at most `piece` bytes.
class MemorySource : public ByteSource {
public:
    // `piece` must be at least 1: with 0, Read would hand out Data with no bytes and `at_` would
    // never move on.
    explicit MemorySource(std::string bytes, size_t piece = 1 << 20)
        : bytes_(std::move(bytes)), piece_(piece) {}
    StreamRead Read(std::span<uint8_t> into) override {
        // The end is told in a read of its own, after the one that gave the last bytes; an empty
        // stream gives End at once.
        if (at_ == bytes_.size()) return {StreamRead::Status::End, 0, 0};
        // The smallest of the room offered, the piece size and what is left. Twelve bytes in
        // pieces of 7 come as 7, then 5, then End.
        const size_t n = std::min({into.size(), piece_, bytes_.size() - at_});
        std::copy_n(bytes_.data() + at_, n, into.data());
        at_ += n;
        return {StreamRead::Status::Data, n, 0};
    }

private:
    std::string bytes_;
    size_t piece_;
    size_t at_ = 0;
};

class StringSink : public ByteSink {
public:
    // The default limit is a length no text reaches, so a plain StringSink never refuses.
    explicit StringSink(size_t takes = std::string::npos) : takes_(takes) {}
    bool Write(std::span<const uint8_t> bytes) override {
        text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ++writes;
        // The answer is given after the bytes are kept, so the write that reaches the limit is
        // still whole in `text`. With a limit of 1 the first write that brings any bytes is also
        // the last one wanted.
        return text.size() < takes_;
    }
    std::string text;
    int writes = 0;

private:
    size_t takes_;
};

// Runs one stream through PassText from a new source. With the default piece of 1 MiB a short
// stream arrives in a single read; a small piece forces signatures and compressed blocks to be
// split between reads.
TextEnd Pass(const std::string& stream, StringSink& sink, size_t piece = 1 << 20,
             bool decode = true) {
    MemorySource source(stream, piece);
    return PassText(source, sink, decode);
}

// The formats the decoding tests loop over; None is left out because it stands for text passed on
// unchanged.
constexpr CompressionFormat kFormats[] = {CompressionFormat::Gzip, CompressionFormat::Bzip2,
                                          CompressionFormat::Xz, CompressionFormat::Zstd};

TEST(CompressionSignatures, AreTheFirstBytesNotTheName) {
    struct Case {
        const char* what;
        std::string bytes;
        CompressionFormat format;
        bool needMore;
    };
    // The plain literals end at their first zero byte, so none of them may contain one. The xz
    // case is written as two literals because a hex escape takes every hex digit that follows it:
    // the 7 would otherwise be read as part of the escape. "BZh9 is a name" has a digit in the
    // right place and is ruled out only by the bytes after it.
    const Case cases[] = {
        {"gzip", Compress(CompressionFormat::Gzip, "x"), CompressionFormat::Gzip, false},
        {"bzip2", Compress(CompressionFormat::Bzip2, "x"), CompressionFormat::Bzip2, false},
        {"bzip2 of nothing", Compress(CompressionFormat::Bzip2, ""), CompressionFormat::Bzip2,
         false},
        {"xz", Compress(CompressionFormat::Xz, "x"), CompressionFormat::Xz, false},
        {"zstd", Compress(CompressionFormat::Zstd, "x"), CompressionFormat::Zstd, false},
        {"a zstd skippable frame", "\x5A\x2A\x4D\x18\x04", CompressionFormat::Zstd, false},
        {"plain text", "notes\n", CompressionFormat::None, false},
        {"nothing yet", "", CompressionFormat::None, true},
        {"half a gzip signature", "\x1F", CompressionFormat::None, true},
        {"gzip's bytes with another method", "\x1F\x8B\x07", CompressionFormat::None, false},
        {"text that begins like bzip2", "BZh9 is a name", CompressionFormat::None, false},
        {"BZh alone so far", "BZh", CompressionFormat::None, true},
        {"a word that begins like xz",
         std::string("\xFD"
                     "7zY",
                     4),
         CompressionFormat::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `format` and `needMore` are checked together: None with `needMore` set means undecided,
        // None without it means the bytes are settled as plain.
        const CompressionSniff sniff = SniffCompression(Bytes(c.bytes));
        EXPECT_EQ(sniff.format, c.format);
        EXPECT_EQ(sniff.needMore, c.needMore);
    }
}

TEST(StreamText, EachFormatIsDecodedWholeInOneReadOrByteByByte) {
    const std::string text = NumberedLines(20000);  // several output buffers
    for (const CompressionFormat format : kFormats) {
        // Reads of 7 bytes and of 1 byte make the decoder stop and resume inside headers, blocks
        // and trailers, which one large read never does.
        for (const size_t piece : {size_t{1} << 20, size_t{7}, size_t{1}}) {
            SCOPED_TRACE(std::string(CompressionName(format)) + " in reads of " +
                         std::to_string(piece));
            if (piece == 1 && format == CompressionFormat::Bzip2) continue;  // slow, no news
            StringSink sink;
            const TextEnd end = Pass(Compress(format, text), sink, piece);
            EXPECT_EQ(end.status, Status::Complete);
            EXPECT_EQ(end.format, format);
            // Compared with EXPECT_TRUE so that a mismatch prints two sizes and not 20000 lines
            // twice.
            EXPECT_TRUE(sink.text == text) << sink.text.size() << " of " << text.size();
        }
    }
}

TEST(StreamText, ConcatenatedMembersAreDecodedOneAfterTheOther) {
    for (const CompressionFormat format : kFormats) {
        SCOPED_TRACE(CompressionName(format));
        StringSink sink;
        // Both members arrive in the same read, so the bytes left over when the first ends must be
        // fed to the decoder of the second and not dropped.
        const TextEnd end =
            Pass(Compress(format, "first member\n") + Compress(format, "second member\n"), sink);
        EXPECT_EQ(end.status, Status::Complete);
        EXPECT_EQ(sink.text, "first member\nsecond member\n");
    }
    // Zero bytes after a gzip member, as some tools pad, are no damage.
    StringSink padded;
    // The padding must neither be taken for a broken second member nor reach the sink: the status
    // stays Complete and the text is the member's alone.
    EXPECT_EQ(
        Pass(Compress(CompressionFormat::Gzip, "padded\n") + std::string(512, '\0'), padded).status,
        Status::Complete);
    EXPECT_EQ(padded.text, "padded\n");
}

// For each format one good stream is spoiled in four ways. Every one must end as Damaged, and
// where the damage cannot alter decoded bytes, what reached the sink must be a beginning of the
// original text.
TEST(StreamText, DamageShowsWhatWasDecodedBeforeItAndNothingInvented) {
    const std::string text = NumberedLines(40000);
    for (const CompressionFormat format : kFormats) {
        const std::string whole = Compress(format, text);
        std::string flipped = whole;
        // XOR with a value other than zero changes the byte whatever it was, so the stream is sure
        // to differ from the good one.
        flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
        // A changed byte may decode to other bytes before the check value
        // says so, as with the formats' own tools; a cut or a tail cannot.
        struct Case {
            const char* what;
            std::string stream;
            bool prefix;
        };
        // Cutting three bytes leaves the data nearly or wholly decodable and takes away part of
        // the ending, so the status has to come from the missing end and not from bad data.
        const Case cases[] = {
            {"cut short", whole.substr(0, whole.size() / 2), true},
            {"cut in the last bytes", whole.substr(0, whole.size() - 3), true},
            {"a byte changed half way", flipped, false},
            {"garbage after the end", whole + "not compressed at all", true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(CompressionName(format)) + ", " + c.what);
            StringSink sink;
            const TextEnd end = Pass(c.stream, sink);
            EXPECT_EQ(end.status, Status::Damaged);
            // For the changed byte only the status is checked.
            if (!c.prefix) continue;
            // An empty output passes both checks, since a decoder may find the damage before it
            // has written anything.
            EXPECT_LE(sink.text.size(), text.size());
            EXPECT_TRUE(text.compare(0, sink.text.size(), sink.text) == 0)
                << "decoded bytes that are not the text's";
            // Only the case with garbage added is longer than the good stream. There the complete
            // member comes first, so all of its text must be out before the damage is reported.
            if (c.stream.size() > whole.size()) {
                EXPECT_TRUE(sink.text == text);
            }
        }
    }
}

TEST(StreamText, WhatIsNotCompressedOrNotToBeDecodedIsCopiedAsItIs) {
    const std::string gz = Compress(CompressionFormat::Gzip, "text\n");
    struct Case {
        const char* what;
        std::string stream;
        bool decode;
        size_t piece;
    };
    // In reads of 3 the bzip2 look-alike first shows just "BZh", which could still be a signature.
    // Those bytes must be held and then passed on in front of the rest once it turns out to be
    // text. The lone 0x1F stays undecided until the stream ends, and then counts as plain.
    const Case cases[] = {
        {"plain text", "plain\ntext\n", true, 1 << 20},
        {"plain text in reads of a byte", "plain\ntext\n", true, 1},
        {"text that begins like bzip2, cut where it cannot yet tell", "BZh91 of them\n", true, 3},
        {"gzip not to be decoded", gz, false, 1 << 20},
        {"nothing", "", true, 1 << 20},
        {"half a signature and the end", "\x1F", true, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringSink sink;
        const TextEnd end = Pass(c.stream, sink, c.piece, c.decode);
        EXPECT_EQ(end.status, Status::Complete);
        // None is expected for the gzip stream too: with decoding off, the format is not reported
        // and the compressed bytes arrive untouched.
        EXPECT_EQ(end.format, CompressionFormat::None);
        EXPECT_EQ(sink.text, c.stream);
    }
}

TEST(StreamText, ASinkThatRefusesMoreStopsTheDecoder) {
    const std::string text = NumberedLines(40000);  // more than one output buffer
    for (const CompressionFormat format : kFormats) {
        SCOPED_TRACE(CompressionName(format));
        // The sink refuses on its first write, so one write in all shows that the decoder did not
        // offer the rest of its output afterwards.
        StringSink sink(1);
        EXPECT_EQ(Pass(Compress(format, text), sink).status, Status::Stopped);
        EXPECT_EQ(sink.writes, 1);
    }
}

// A source that fails part way: what came before it is passed on, and the
// error is the source's.
TEST(StreamText, ASourceThatFailsEndsThePassWithItsError) {
    // Gives out all of `first_` in as many reads as it takes, then fails with error 5 on every
    // read after that, since `first_` stays empty.
    class Failing : public ByteSource {
    public:
        explicit Failing(std::string first) : first_(std::move(first)) {}
        StreamRead Read(std::span<uint8_t> into) override {
            if (first_.empty()) return {StreamRead::Status::Failed, 0, 5};
            const size_t n = std::min(into.size(), first_.size());
            std::copy_n(first_.data(), n, into.data());
            first_.erase(0, n);
            return {StreamRead::Status::Data, n, 0};
        }

    private:
        std::string first_;
    };
    // The text is long so that even half of its compressed form decodes to some output before the
    // source fails.
    const std::string gz = Compress(CompressionFormat::Gzip, NumberedLines(100000));
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "gzip" : "plain");
        Failing source(compressed ? gz.substr(0, gz.size() / 2) : "some text\n");
        StringSink sink;
        const TextEnd end = PassText(source, sink, true);
        // Half a gzip stream followed by End would be Damaged, as in the cut cases above. Here the
        // source's own failure has to win over that, and its error number must come through
        // unchanged.
        EXPECT_EQ(end.status, Status::SourceFailed);
        EXPECT_EQ(end.error, 5);
        EXPECT_FALSE(sink.text.empty());
    }
}

}  // namespace
}  // namespace orvante
