#include "code/workspace/text_file.h"

#include "code/workspace/file_actions.h"
#include "platform/atomic_write_batch.h"

#include <QStringEncoder>

#include <algorithm>

std::optional<QByteArray> TextFile::encode(const QString& text, const QString& lineEnding, TextEncoding encoding)
{
    QString written = text;
    if (lineEnding != u"\n")
        written.replace(u'\n', lineEnding);
    switch (encoding) {
    case TextEncoding::latin1:
        if (!std::ranges::all_of(written, [](QChar character) { return character.unicode() < 256; }))
            return std::nullopt;
        return written.toLatin1();
    case TextEncoding::utf8: {
        QStringEncoder encoder(QStringEncoder::Utf8);
        return QByteArray(encoder.encode(written));
    }
    }
    return std::nullopt;
}

std::expected<void, QString> TextFile::write(const QByteArray& target, const QByteArray& bytes)
{
    if (auto made = FileActions::makeFolders(target.first(std::max<qsizetype>(target.lastIndexOf('/'), 0))); !made)
        return made;
    AtomicWriteBatch batch;
    if (auto staged = batch.stage(target, bytes); !staged)
        return std::unexpected(staged.error());
    return batch.commit().constFirst();
}
