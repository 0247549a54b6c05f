/*
 * Computes a file's git blob id without holding the whole file in memory, and notes whether it
 * contains a carriage return. The size from `fstat` goes into the hashed header, then the content
 * follows piece by piece. A failure at any step gives no result.
 */
#include "git/streamed_blob.h"

#include "platform/file_descriptor.h"

#include <QByteArrayView>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes read and hashed at a time.
constexpr std::size_t pieceSize = 1 << 20;

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

std::optional<StreamedBlob> StreamedBlob::of(int folder, const QByteArray& path, Link link)
{
    // With `O_NOFOLLOW` the open fails when the last part of the path is a symbolic link.
    const FileDescriptor file(
        ::openat(folder, path.constData(), O_RDONLY | O_CLOEXEC | (link == Link::follow ? 0 : O_NOFOLLOW)));
    if (!file.isOpen())
        return std::nullopt;
    const int fd = file.get();
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    const std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    // Git hashes this header ahead of the content: for 12 bytes, "blob 12" and a zero byte.
    const QByteArray header = "blob " + QByteArray::number(qint64(info.st_size)) + '\0';
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), header.constData(), std::size_t(header.size())) != 1)
        return std::nullopt;
    const std::unique_ptr<char[]> piece(new char[pieceSize]);
    StreamedBlob blob;
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, piece.get(), pieceSize);
        // A signal interrupted the read before any data arrived, so it is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        total += got;
        blob.hasCR = blob.hasCR || std::memchr(piece.get(), '\r', std::size_t(got)) != nullptr;
        if (EVP_DigestUpdate(context.get(), piece.get(), std::size_t(got)) != 1)
            return std::nullopt;
    }
    // The header already promised a size. If 100 bytes were promised and 120 read, the digest
    // would match no valid blob.
    if (total != qint64(info.st_size))
        return std::nullopt;
    ObjectID::Bytes digest{};
    if (EVP_DigestFinal_ex(context.get(), digest.data(), nullptr) != 1)
        return std::nullopt;
    blob.id = ObjectID(digest);
    return blob;
}
