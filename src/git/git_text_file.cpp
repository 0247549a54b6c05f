/*
 * Reads small text files strictly as UTF-8 and tidies the strings and paths taken from them,
 * keeping no state between calls.
 */
#include "git/git_text_file.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

std::optional<QString> readUtf8File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so without this check a truncated file would
    // pass as whole.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString trimmedOfSpacesAndTabs(QStringView text)
{
    const auto isSpaceOrTab = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && isSpaceOrTab(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpaceOrTab(text.back()))
        text.chop(1);
    return text.toString();
}

QString resolvedPath(const QString& base, const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : base + u'/' + path);
}
