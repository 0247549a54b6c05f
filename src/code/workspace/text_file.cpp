/*
 * Turns editor text into the bytes of a file and puts them in place, as two steps so that a failed
 * encoding never reaches the disk.
 */
#include "code/workspace/text_file.h"

#include "code/workspace/file_actions.h"
#include "platform/atomic_write_batch.h"

#include <QStringEncoder>

#include <algorithm>

std::optional<TextFile::Encoded> TextFile::encode(const QString& text, const LineEndings& lineEndings,
                                                  TextEncoding encoding)
{
    LineEndings::Text written = lineEndings.write(text);
    const auto encoded = [&]() -> std::optional<QByteArray> {
        switch (encoding) {
        case TextEncoding::latin1:
            // Checked first because toLatin1 would replace other characters without an error: "é"
            // (233) passes, "€" (8364) does not.
            if (!std::ranges::all_of(written.text, [](QChar character) { return character.unicode() < 256; }))
                return std::nullopt;
            return written.text.toLatin1();
        case TextEncoding::utf8:
            return QByteArray(QStringEncoder(QStringEncoder::Utf8).encode(written.text));
        case TextEncoding::utf8WithByteOrderMark:
            return QByteArray(
                QStringEncoder(QStringEncoder::Utf8, QStringEncoder::Flag::WriteBom).encode(written.text));
        }
        return std::nullopt;
    }();
    if (!encoded)
        return std::nullopt;
    return Encoded{*encoded, std::move(written.endings)};
}

std::expected<void, QString> TextFile::write(const QByteArray& target, const QByteArray& bytes)
{
    // Everything before the last slash is the folder: "/a/b.txt" gives "/a". Without a slash the
    // index is -1, raised to 0 for an empty path.
    if (auto made = FileActions::makeFolders(target.first(std::max<qsizetype>(target.lastIndexOf('/'), 0))); !made)
        return made;
    return AtomicWriteBatch::replace(target, bytes);
}
