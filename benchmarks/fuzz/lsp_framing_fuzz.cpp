// libFuzzer target over the language server client's framing: the first byte
// of an input gives a chunk size (1 to 256), the rest is a server's output.
// Cut whole and cut in chunks, the stream must give the same messages and the
// same failure; every body cut out must frame and cut back to itself.
// Fuzzed by run-lsp-fuzz beside this file; the tests replay its corpus.

#include "lsp/frame_cutter.h"
#include "lsp/lsp_frame_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

struct Cut {
    QList<QByteArray> bodies;
    std::optional<LSPFrameReader::Failure::Kind> failure;
};

Cut cut(QByteArrayView stream, qsizetype chunk)
{
    Cut result;
    LSPFrameReader reader;
    for (qsizetype at = 0; at < stream.size() && !result.failure; at += chunk) {
        reader.append(stream.sliced(at, std::min(chunk, stream.size() - at)).toByteArray());
        while (true) {
            auto body = reader.next();
            if (!body) {
                result.failure = body.error().kind;
                break;
            }
            if (!*body)
                break;
            result.bodies.append(**body);
        }
        // What waits for more is never more than a header and a body.
        if (reader.buffered() > LSPFrameReader::maxHeaderWait + LSPFrameReader::bodyLimit + 4)
            std::abort();
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype chunk = qsizetype(data[0]) + 1;
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const Cut whole = cut(stream, std::max<qsizetype>(stream.size(), 1));
    const Cut chunked = cut(stream, chunk);
    if (whole.bodies != chunked.bodies || whole.failure != chunked.failure)
        std::abort();
    for (const QByteArray& body : whole.bodies) {
        const Cut again = cut(LSPFrameReader::frame(body), chunk);
        if (again.failure || again.bodies != QList<QByteArray>{body})
            std::abort();
    }

    // The cutter delivers the bodies that parse, in order, and reports a
    // failure once.
    QList<JSON> delivered;
    int failures = 0;
    FrameCutter cutter([&](JSON message) { delivered.append(std::move(message)); },
                       [&](const LSPFrameReader::Failure&) { ++failures; });
    for (qsizetype at = 0; at < stream.size(); at += chunk)
        cutter.feed(stream.sliced(at, std::min(chunk, stream.size() - at)).toByteArray());
    QList<JSON> parsed;
    for (const QByteArray& body : whole.bodies) {
        if (auto value = JSON::parse(body))
            parsed.append(*value);
    }
    if (delivered != parsed || failures != (whole.failure ? 1 : 0) || cutter.isBroken() != whole.failure.has_value())
        std::abort();
    return 0;
}
