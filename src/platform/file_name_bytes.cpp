#include "platform/file_name_bytes.h"

#include <algorithm>

namespace {

constexpr char16_t strayFirst = 0xDC80;
constexpr char16_t strayLast = 0xDCFF;

// A kept stray byte is a low surrogate with no high one before it; the low
// half of a real pair can fall in the same range.
bool isStray(QStringView text, qsizetype index)
{
    const char16_t unit = text[index].unicode();
    return unit >= strayFirst && unit <= strayLast && (index == 0 || !text[index - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence at `at`, or 0 when none starts there.
qsizetype utf8Length(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype index) { return quint8(bytes[index]); };
    const quint8 lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    quint32 low = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    quint32 code = lead & (0x7F >> length);
    for (qsizetype index = 1; index < length; ++index) {
        if ((byte(at + index) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + index) & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

namespace FileNameBytes {

QString text(QByteArrayView bytes)
{
    QString result;
    appendText(result, bytes);
    return result;
}

void appendText(QString& to, QByteArrayView bytes)
{
    // Most names are plain ASCII, which needs no look at each sequence.
    if (std::ranges::none_of(bytes, [](char byte) { return quint8(byte) >= 0x80; })) {
        to.append(QLatin1StringView(bytes));
        return;
    }
    // Runs of valid UTF-8 are decoded whole; most names are one such run.
    qsizetype start = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = utf8Length(bytes, at);
        if (length != 0) {
            at += length;
            continue;
        }
        to.append(QString::fromUtf8(bytes.sliced(start, at - start)));
        to.append(QChar(char16_t(strayFirst + (quint8(bytes[at]) - 0x80))));
        start = ++at;
    }
    to.append(QString::fromUtf8(bytes.sliced(start)));
}

QByteArray bytes(QStringView text)
{
    QByteArray result;
    result.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (!isStray(text, index))
            continue;
        result.append(text.sliced(start, index - start).toUtf8());
        result.append(char(0x80 + (text[index].unicode() - strayFirst)));
        start = index + 1;
    }
    result.append(text.sliced(start).toUtf8());
    return result;
}

QString shown(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (isStray(text, index))
            result.append(
                QStringLiteral("\\x%1").arg(uint(0x80 + (text[index].unicode() - strayFirst)), 2, 16, QChar(u'0')));
        else
            result.append(text[index]);
    }
    return result;
}

} // namespace FileNameBytes
