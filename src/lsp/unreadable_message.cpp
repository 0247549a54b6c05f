#include "lsp/unreadable_message.h"

#include <charconv>

namespace {

// Reads the top-level members of an object as far as they are well formed.
class MemberScan {
public:
    explicit MemberScan(QByteArrayView text) : m_text(text) {}

    // The integer "id" of an object without a "method", when its members up
    // to the first fault show one.
    std::optional<qint64> answeredID()
    {
        blanks();
        if (!take('{'))
            return std::nullopt;
        std::optional<qint64> id;
        bool hasMethod = false;
        while (true) {
            blanks();
            const std::optional<QByteArrayView> key = string();
            blanks();
            if (!key || !take(':'))
                break;
            blanks();
            if (*key == QByteArrayView("id"))
                id = integer();
            else if (*key == QByteArrayView("method"))
                hasMethod = true;
            if (!skipValue())
                break;
            blanks();
            if (!take(','))
                break;
        }
        return hasMethod ? std::nullopt : id;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    void blanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }
    // The raw bytes between a string's quotes, escapes left as they are.
    std::optional<QByteArrayView> string()
    {
        if (!take('"'))
            return std::nullopt;
        const qsizetype start = m_at;
        while (!atEnd()) {
            const char c = m_text[m_at++];
            if (c == '\\')
                ++m_at;
            else if (c == '"')
                return m_text.sliced(start, m_at - 1 - start);
        }
        return std::nullopt;
    }
    // An integer followed by something that ends it: one cut off at the end
    // of the text may have lost digits.
    std::optional<qint64> integer()
    {
        qint64 value = 0;
        const char* begin = m_text.data() + m_at;
        const char* end = m_text.data() + m_text.size();
        const auto [stop, error] = std::from_chars(begin, end, value);
        if (error != std::errc() || stop == end || (*stop != ',' && *stop != '}' && *stop != ' ' && *stop != '\n'))
            return std::nullopt;
        return value;
    }
    // Any value: strings whole, brackets by depth.
    bool skipValue()
    {
        int depth = 0;
        while (!atEnd()) {
            const char c = peek();
            if (c == '"') {
                if (!string())
                    return false;
                continue;
            }
            if (depth == 0 && (c == ',' || c == '}'))
                return true;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth < 0)
                return false;
            ++m_at;
        }
        return false;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

} // namespace

UnreadableMessage UnreadableMessage::of(QByteArrayView body, qsizetype failedAt)
{
    return {MemberScan(body).answeredID(), failedAt >= body.size(), failedAt};
}

QString UnreadableMessage::fault() const
{
    if (cutShort)
        return QStringLiteral("it ends inside its JSON, as if its declared length were short");
    return QStringLiteral("it isn't JSON from byte %1").arg(failedAt);
}
