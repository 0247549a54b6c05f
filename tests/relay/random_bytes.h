#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// Bytes no compressor shrinks and no test can count on.
inline QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}
