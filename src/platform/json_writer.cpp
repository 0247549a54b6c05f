#include "platform/json_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

class Writer {
public:
    explicit Writer(const JsonWriter::Options& options) : m_options(options) {}

    // False when a number has no JSON text.
    bool value(const QJsonValue& value, int depth)
    {
        switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            m_out += "null";
            return true;
        case QJsonValue::Bool:
            m_out += value.toBool() ? "true" : "false";
            return true;
        case QJsonValue::Double:
            return number(value);
        case QJsonValue::String:
            string(value.toString());
            return true;
        case QJsonValue::Array:
            return array(value.toArray(), depth);
        case QJsonValue::Object:
            return object(value.toObject(), depth);
        }
        return true;
    }

    QByteArray take() { return std::move(m_out); }

private:
    bool pretty() const { return m_options.layout == JsonWriter::Layout::Pretty; }

    void newline(int depth)
    {
        if (!pretty())
            return;
        m_out += '\n';
        m_out.append(2 * depth, ' ');
    }

    bool number(const QJsonValue& value)
    {
        char text[32];
        auto put = [&](auto number) {
            const auto result = std::to_chars(std::begin(text), std::end(text), number);
            m_out.append(text, result.ptr - text);
        };
        // QJsonValue keeps 64-bit integers exactly; toDouble would round them.
        const QVariant stored = value.toVariant();
        if (stored.typeId() == QMetaType::LongLong) {
            put(stored.toLongLong());
            return true;
        }
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return false;
        constexpr double int64Limit = 9223372036854775808.0; // 2^63
        if (std::trunc(d) == d && d >= -int64Limit && d < int64Limit)
            put(qint64(d));
        else
            put(d);
        return true;
    }

    void string(QStringView text) { JsonWriter::appendString(m_out, text, m_options.slashes); }

    bool array(const QJsonArray& array, int depth)
    {
        if (array.isEmpty()) {
            m_out += "[]";
            return true;
        }
        m_out += '[';
        bool first = true;
        for (const QJsonValue& element : array) {
            if (!first)
                m_out += ',';
            first = false;
            newline(depth + 1);
            if (!value(element, depth + 1))
                return false;
        }
        newline(depth);
        m_out += ']';
        return true;
    }

    bool object(const QJsonObject& object, int depth)
    {
        // QJsonObject keeps its keys in the order of their UTF-16 code units.
        QStringList keys = object.keys();
        if (m_options.nullMembers == JsonWriter::NullMembers::Omit)
            keys.removeIf([&](const QString& key) { return object.value(key).isNull(); });
        if (keys.isEmpty()) {
            m_out += "{}";
            return true;
        }
        m_out += '{';
        bool first = true;
        for (const QString& key : std::as_const(keys)) {
            if (!first)
                m_out += ',';
            first = false;
            newline(depth + 1);
            string(key);
            m_out += pretty() ? " : " : ":";
            if (!value(object.value(key), depth + 1))
                return false;
        }
        newline(depth);
        m_out += '}';
        return true;
    }

    const JsonWriter::Options& m_options;
    QByteArray m_out;
};

// For each byte: the letter after the backslash of its escape ('u' for the
// six-byte escape of a control character), or 0 when it stands as it is.
struct EscapeTable {
    std::array<char, 256> letter{};
};

constexpr EscapeTable escapeTable(JsonWriter::Slashes slashes)
{
    EscapeTable table;
    for (int c = 0; c < 0x20; ++c)
        table.letter[c] = 'u';
    const std::pair<char, char> named[] = {{'"', '"'},  {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'},
                                           {'\n', 'n'}, {'\r', 'r'},  {'\t', 't'}};
    for (const auto& [c, letter] : named)
        table.letter[static_cast<unsigned char>(c)] = letter;
    if (slashes == JsonWriter::Slashes::Escaped)
        table.letter['/'] = '/';
    return table;
}

constexpr EscapeTable escapesWithSlash = escapeTable(JsonWriter::Slashes::Escaped);
constexpr EscapeTable escapesWithoutSlash = escapeTable(JsonWriter::Slashes::Plain);

} // namespace

QString JsonWriter::Error::message() const
{
    return QStringLiteral("The JSON holds a number that is not finite.");
}

std::expected<QByteArray, JsonWriter::Error> JsonWriter::write(const QJsonValue& value, const Options& options)
{
    Writer writer(options);
    if (!writer.value(value, 0))
        return std::unexpected(Error{});
    return writer.take();
}

void JsonWriter::appendString(QByteArray& out, QStringView text, Slashes slashes)
{
    appendUtf8String(out, text.toUtf8(), slashes);
}

void JsonWriter::appendUtf8String(QByteArray& out, QByteArrayView utf8, Slashes slashes)
{
    // Every character that takes an escape is ASCII and no byte of a longer
    // UTF-8 sequence is, so the text is escaped as bytes, a block at a time
    // into room for its longest escapes, without a branch on the common ones.
    // A reply the bridge wraps is mostly quotes to escape: growing the output
    // at each of them, or counting them first, cost more than the rest of the
    // call.
    const EscapeTable& escapes = slashes == Slashes::Escaped ? escapesWithSlash : escapesWithoutSlash;
    static constexpr char hex[] = "0123456789abcdef";
    constexpr qsizetype blockBytes = 4096, longestEscape = 6;
    out += '"';
    qsizetype written = out.size();
    for (const char *from = utf8.cbegin(), *const end = utf8.cend(); from != end;) {
        const char* const blockEnd = from + std::min(blockBytes, qsizetype(end - from));
        // One more byte for the second one written after the last character.
        out.resize(written + longestEscape * (blockEnd - from) + 1);
        char* to = out.data() + written;
        for (; from != blockEnd; ++from) {
            const auto c = static_cast<unsigned char>(*from);
            const char escape = escapes.letter[c];
            if (escape == 'u') [[unlikely]] {
                const char control[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
                to = std::copy(std::begin(control), std::end(control), to);
                continue;
            }
            // Without an escape the second byte is overwritten next.
            to[0] = escape ? '\\' : *from;
            to[1] = escape;
            to += escape ? 2 : 1;
        }
        written = to - out.data();
    }
    out.resize(written);
    out += '"';
}
