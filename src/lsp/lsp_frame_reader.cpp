#include "lsp/lsp_frame_reader.h"

#include <QByteArrayView>
#include <QStringList>

#include <algorithm>
#include <charconv>

namespace {

constexpr QByteArrayView headerEnd("\r\n\r\n");
constexpr qsizetype excerptLength = 80;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// An optional sign and one or more digits, nothing else, within 64 bits.
std::optional<qint64> decimal(QByteArrayView text)
{
    const bool negative = text.startsWith('-');
    if (negative || text.startsWith('+'))
        text = text.sliced(1);
    if (text.isEmpty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    qint64 value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return negative ? -value : value;
}

// The declared length: the last content-length line decides, readable or not.
std::optional<qint64> declaredLength(QByteArrayView header)
{
    std::optional<qint64> length;
    while (true) {
        const qsizetype lineEnd = header.indexOf(QByteArrayView("\r\n"));
        const QByteArrayView line = lineEnd < 0 ? header : header.first(lineEnd);
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && colon + 1 < line.size()) {
            const QByteArrayView name = trimmed(line.first(colon));
            if (name.compare(QByteArrayView("content-length"), Qt::CaseInsensitive) == 0)
                length = decimal(trimmed(line.sliced(colon + 1)));
        }
        if (lineEnd < 0)
            return length;
        header = header.sliced(lineEnd + 2);
    }
}

} // namespace

std::expected<std::optional<QByteArray>, LSPFrameReader::Failure> LSPFrameReader::next()
{
    const QByteArrayView pending = QByteArrayView(m_buffer).sliced(m_start);
    // A header whose end is complete only past the wait fails as if its bytes
    // had come one by one, whatever chunks they came in.
    const qsizetype end = pending.indexOf(headerEnd);
    const qsizetype endCompleteAt = end < 0 ? pending.size() + 1 : end + headerEnd.size();
    if (endCompleteAt > maxHeaderWait + 1)
        return std::unexpected(Failure{Failure::Kind::unframed, excerpt(pending)});
    if (end < 0) {
        compact();
        return std::nullopt;
    }
    const QByteArrayView header = pending.first(end);
    const auto length = declaredLength(header);
    if (!length || *length < 0)
        return std::unexpected(Failure{Failure::Kind::unframed, excerpt(header)});
    if (*length >= bodyLimit)
        return std::unexpected(Failure{Failure::Kind::tooLarge, excerpt(header)});
    const qsizetype bodyStart = end + headerEnd.size();
    if (pending.size() - bodyStart < *length) {
        compact();
        return std::nullopt;
    }
    QByteArray body = pending.sliced(bodyStart, qsizetype(*length)).toByteArray();
    m_start += bodyStart + qsizetype(*length);
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    return body;
}

std::optional<QString> LSPFrameReader::awaitedHeader() const
{
    const qsizetype end = pending().indexOf(headerEnd);
    if (end < 0)
        return std::nullopt;
    return excerpt(pending().first(end));
}

QString LSPFrameReader::excerpt(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes.first(std::min(bytes.size(), excerptLength)));
    for (QChar& unit : text) {
        if (unit.category() == QChar::Other_Control)
            unit = u' ';
    }
    return text.simplified();
}

void LSPFrameReader::compact()
{
    if (m_start == 0)
        return;
    m_buffer = m_buffer.sliced(m_start);
    m_start = 0;
}

QString LSPFrameReader::Failure::message() const
{
    switch (kind) {
    case Kind::unframed:
        return QStringLiteral("The server's output isn't framed as messages (it read \u201c%1\u201d).").arg(header);
    case Kind::tooLarge:
        return QStringLiteral("The server announced a message of %1 MiB or more (\u201c%2\u201d), which isn't read.")
            .arg(bodyLimit >> 20)
            .arg(header);
    case Kind::stalled:
        return QStringLiteral("The server's framing is broken: a message announced as \u201c%1\u201d never came "
                              "whole.")
            .arg(header);
    }
    return {};
}

QByteArray LSPFrameReader::frame(const QByteArray& body)
{
    QByteArray framed = "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    framed.append(body);
    return framed;
}
