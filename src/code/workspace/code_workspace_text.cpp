/*
 * Turns bytes from the disk or from Git blobs into editable text, or into a reason why they cannot
 * be edited. Both sources go through decodeText, so the two sides of a comparison are judged and
 * decoded by the same rules. Disk reads keep the reason for a refusal, while blob reads only
 * report that there is no text.
 */
#include "code/workspace/code_workspace.h"

#include "code/workspace/file_path.h"
#include "git/git_repository.h"
#include "platform/user_file_reader.h"

#include <QStringDecoder>

#include <sys/stat.h>

namespace {

// Only the first bytes are looked at for NULs and control bytes.
constexpr qsizetype sniffLength = 8000;

} // namespace

const QString CodeWorkspace::notTextMessage =
    QStringLiteral("This file is not text — there is nothing here to compare line by line.");
const QString CodeWorkspace::overSizeMessage = QStringLiteral("This file is over 4 MB — too large to edit here.");
const QString CodeWorkspace::outsideMessage =
    QStringLiteral("This file leads outside the checkout — it is not edited here.");

std::optional<DecodedText> CodeWorkspace::decodeText(const QByteArray& bytes)
{
    // A file of exactly the maximum size is still accepted.
    if (bytes.size() > maximumTextSize)
        return std::nullopt;
    // A NUL marks the bytes as not text. This also refuses most UTF-16 files, where plain Latin
    // letters carry a zero byte.
    if (bytes.first(std::min(bytes.size(), sniffLength)).contains('\0'))
        return std::nullopt;
    // The decoder leaves out a byte-order mark at the start; the encoding
    // remembers it so that saving puts it back.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    TextEncoding encoding = bytes.startsWith("\xef\xbb\xbf") ? TextEncoding::utf8WithByteOrderMark : TextEncoding::utf8;
    // Every byte has a Latin-1 character, so that decoding cannot fail; the count of control bytes
    // has to decide whether the result is plausible text.
    if (utf8.hasError()) {
        if (!looksLikeLatin1(bytes))
            return std::nullopt;
        text = QString::fromLatin1(bytes);
        encoding = TextEncoding::latin1;
    }
    LineEndings::Text lines = LineEndings::read(std::move(text));
    return DecodedText{std::move(lines.text), std::move(lines.endings), encoding};
}

bool CodeWorkspace::looksLikeLatin1(const QByteArray& bytes)
{
    const QByteArrayView taken = QByteArrayView(bytes).first(std::min(bytes.size(), sniffLength));
    // Also keeps the division below from dividing by zero.
    if (taken.isEmpty())
        return true;
    qsizetype controls = 0;
    for (const char byte : taken) {
        const auto value = quint8(byte);
        // Tab, line feed and carriage return are normal in text and do not count.
        if (value < 32 && value != 9 && value != 10 && value != 13)
            ++controls;
    }
    // Under one in a hundred: in 8000 bytes, 79 control bytes pass and 80 do not, while a single
    // one among 50 bytes is already too many.
    return double(controls) / double(taken.size()) < 0.01;
}

bool CodeWorkspace::isTooLarge(const QString& file)
{
    struct stat info {};
    // stat follows links, so the size is the target's. A file that cannot be examined does not
    // count as too large.
    if (::stat(FilePath::bytes(file).constData(), &info) != 0)
        return false;
    return info.st_size > maximumTextSize;
}

QString CodeWorkspace::refusalMessage(const UserFileError& refusal, const QString& otherwise)
{
    switch (refusal.kind()) {
    case UserFileError::Kind::tooLarge:
        return overSizeMessage;
    case UserFileError::Kind::notRegular:
        return refusal.message();
    case UserFileError::Kind::missing:
    case UserFileError::Kind::unreadable:
        // These kinds have no wording of their own here, so the caller's message is used.
        return otherwise;
    }
    return otherwise;
}

// Three outcomes: not there, there with text, or there with a reason it cannot be edited. Callers
// rely on exists without text meaning refused, not deleted.
CodeWorkspace::DiskRead CodeWorkspace::readDisk(const QString& path) const
{
    const std::optional<QByteArray> inside = diskPath(path);
    // Reported as existing, so that a path leading outside is not taken for a deleted file.
    if (!inside)
        return {.exists = true, .unreadable = outsideMessage};
    const auto bytes = UserFileReader::read(FilePath::text(*inside), maximumTextSize);
    if (!bytes && bytes.error().kind() == UserFileError::Kind::missing)
        return {};
    if (!bytes)
        return {.exists = true, .unreadable = refusalMessage(bytes.error(), notTextMessage)};
    std::optional<DecodedText> text = decodeText(*bytes);
    if (!text)
        return {.exists = true, .unreadable = notTextMessage};
    return {.exists = true, .text = std::move(text)};
}

std::optional<QString> CodeWorkspace::blobText(const ObjectID& blob) const
{
    std::optional<DecodedText> decoded = decodedBlob(blob);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->text);
}

// No checkout, a repository that does not open, an unreadable blob and content that is not text
// all give the same empty result.
std::optional<DecodedText> CodeWorkspace::decodedBlob(const ObjectID& blob) const
{
    if (!m_checkout)
        return std::nullopt;
    const auto repository = GitRepository::open(*m_checkout);
    if (!repository)
        return std::nullopt;
    const auto bytes = (*repository)->blob(blob);
    if (!bytes)
        return std::nullopt;
    return decodeText(*bytes);
}
