#include "platform/json_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <charconv>
#include <cmath>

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
    static constexpr char hex[] = "0123456789abcdef";
    // Every character that takes an escape is ASCII and no byte of a longer
    // UTF-8 sequence is, so the text is converted once and escaped as bytes.
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    const char* run = utf8.constData();
    const char* const end = run + utf8.size();
    for (const char* at = run; at != end; ++at) {
        const unsigned char c = static_cast<unsigned char>(*at);
        const char* escape = nullptr;
        switch (c) {
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\f':
            escape = "\\f";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '/':
            if (slashes == Slashes::Escaped)
                escape = "\\/";
            break;
        default:
            break;
        }
        if (!escape && c >= 0x20)
            continue;
        out.append(run, at - run);
        run = at + 1;
        if (escape) {
            out += escape;
        } else {
            const char control[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            out.append(control, sizeof control);
        }
    }
    out.append(run, end - run);
    out += '"';
}
