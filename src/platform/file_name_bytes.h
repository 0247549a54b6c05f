#pragma once

#include <QByteArray>
#include <QString>

// File names are bytes on Linux and need not be UTF-8. A name's text keeps
// each byte that is not part of valid UTF-8 as the lone surrogate U+DC80 +
// byte, so the text turns back into exactly the bytes it came from and a file
// with such a name can still be found, opened, saved and renamed.
namespace FileNameBytes {

QString text(QByteArrayView bytes);
// Appends what `text(bytes)` gives to `to`, without making it apart first.
void appendText(QString& to, QByteArrayView bytes);
QByteArray bytes(QStringView text);
// The text for people: each kept stray byte written as "\xNN".
QString shown(const QString& text);

} // namespace FileNameBytes
