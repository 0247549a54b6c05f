#include "git/loose_object.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

constexpr std::int64_t inflateReserveLimit = 64 * 1024 * 1024;
constexpr std::int64_t chunkWithoutSize = 65600;

GitError corrupt(const char* detail)
{
    return GitError::corrupt(QString::fromLatin1(detail));
}

GitError inflatedSizeMismatch()
{
    return corrupt("inflated size differs from the recorded size");
}

// A zlib decoder kept per thread and reset for each stream: objects are many
// and small, and setting a decoder up costs more than most of them. It reads
// the zlib format, so the header and the Adler-32 checksum are checked.
class Inflater {
public:
    Inflater() { m_ready = inflateInit(&m_stream) == Z_OK; }
    ~Inflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // The thread's decoder ready for a new stream; nothing when zlib failed.
    static z_stream* fresh()
    {
        thread_local Inflater inflater;
        if (!inflater.m_ready || inflateReset(&inflater.m_stream) != Z_OK)
            return nullptr;
        // A reset leaves the input of the last stream in place.
        inflater.m_stream.next_in = nullptr;
        inflater.m_stream.avail_in = 0;
        return &inflater.m_stream;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

// Decodes a whole zlib stream, header and checksum checked, into room made
// for exactly `size` bytes: about twice as fast as zlib's streaming decoder.
// One decoder is kept per thread. Nothing unless the stream is intact and
// holds exactly `size` bytes.
std::optional<LooseObject::Inflated> inflateWhole(QByteArrayView stream, std::int64_t size)
{
    thread_local const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decoder(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!decoder)
        return std::nullopt;
    QByteArray output(qsizetype(size), Qt::Uninitialized);
    std::size_t read = 0;
    std::size_t written = 0;
    if (libdeflate_zlib_decompress_ex(decoder.get(), stream.data(), std::size_t(stream.size()), output.data(),
                                      std::size_t(output.size()), &read, &written) != LIBDEFLATE_SUCCESS ||
        written != std::size_t(size))
        return std::nullopt;
    return LooseObject::Inflated{std::move(output), std::int64_t(read)};
}

} // namespace

namespace LooseObject {

std::expected<QByteArray, GitError> inflate(QByteArrayView compressed, std::optional<std::int64_t> expectedSize)
{
    auto inflated = inflateCounting(compressed, expectedSize);
    if (!inflated)
        return std::unexpected(inflated.error());
    return std::move(inflated->bytes);
}

std::expected<Inflated, GitError> inflateCounting(QByteArrayView compressed, std::optional<std::int64_t> expectedSize)
{
    if (compressed.size() < 3)
        return std::unexpected(corrupt("empty zlib stream"));
    // A pack entry says its size: an intact one decodes whole at once.
    // Anything else (a loose object, a damaged stream, a size too large to
    // make room for at once) goes through zlib, which also says what is wrong.
    if (expectedSize && *expectedSize >= 0 && *expectedSize <= inflateReserveLimit)
        if (auto whole = inflateWhole(compressed, *expectedSize))
            return std::move(*whole);
    z_stream* const decoder = Inflater::fresh();
    if (!decoder)
        return std::unexpected(corrupt("inflate init"));

    const std::int64_t chunkSize = expectedSize
                                       ? std::min<std::int64_t>(std::max<std::int64_t>(*expectedSize, 0), 1048576) + 64
                                       : chunkWithoutSize;
    // Each step decodes into the next `chunkSize` bytes of the output itself;
    // room a small object did not need is given back before it is returned,
    // since objects are kept in caches.
    QByteArray output;
    if (expectedSize) {
        // The whole object, and past one chunk room for the last step's chunk.
        const std::int64_t wanted = std::clamp<std::int64_t>(*expectedSize, 0, inflateReserveLimit);
        output.reserve(qsizetype(wanted > chunkSize ? wanted + chunkSize : chunkSize));
    }
    qsizetype filled = 0;

    z_stream& stream = *decoder;
    QByteArrayView input = compressed;
    for (;;) {
        // zlib counts input in 32-bit units, so a stream in a very large
        // mapping is handed over in slices.
        if (stream.avail_in == 0 && !input.isEmpty()) {
            const qsizetype slice = std::min<qsizetype>(input.size(), std::numeric_limits<uInt>::max());
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
            stream.avail_in = uInt(slice);
            input = input.sliced(slice);
        }
        output.resize(filled + qsizetype(chunkSize));
        stream.next_out = reinterpret_cast<Bytef*>(output.data() + filled);
        stream.avail_out = uInt(chunkSize);
        // Finishing at once spares zlib its window when the output has room
        // for the whole object; otherwise it goes on as without.
        const int status = ::inflate(&stream, Z_FINISH);
        const qsizetype produced = qsizetype(chunkSize) - qsizetype(stream.avail_out);
        filled += produced;
        if (status == Z_STREAM_END) {
            if (expectedSize && filled != *expectedSize)
                return std::unexpected(inflatedSizeMismatch());
            output.resize(filled);
            if (output.capacity() - output.size() > 1024)
                output.squeeze();
            return Inflated{std::move(output), std::int64_t(stream.total_in)};
        }
        if (status != Z_OK && status != Z_BUF_ERROR)
            return std::unexpected(stream.msg ? GitError::corrupt(QStringLiteral("inflate: ") +
                                                                  QString::fromLatin1(stream.msg))
                                              : corrupt("inflate"));
        // Past the recorded size the stream cannot come right any more.
        if (expectedSize && filled > *expectedSize)
            return std::unexpected(inflatedSizeMismatch());
        if (stream.avail_in == 0 && input.isEmpty() && produced == 0)
            return std::unexpected(corrupt("truncated zlib stream"));
    }
}

std::expected<GitObject, GitError> parse(QByteArrayView inflated, const ObjectID& id)
{
    const qsizetype nul = inflated.indexOf('\0');
    if (nul < 0)
        return std::unexpected(GitError::corrupt(id, QStringLiteral("no header")));
    const QString header = QString::fromUtf8(inflated.first(nul));
    const QString word = header.section(QLatin1Char(' '), 0, 0);
    const auto kind = gitObjectKind(word.toUtf8());
    if (!kind)
        return std::unexpected(GitError::corrupt(id, QStringLiteral("type ") + word));
    return GitObject{*kind, inflated.sliced(nul + 1).toByteArray()};
}

} // namespace LooseObject
