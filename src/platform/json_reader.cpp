#include "platform/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Deeper nesting than any peer sends; bounds the recursion.
constexpr int maxNesting = 512;

// The keys one object has named so far. Most objects have a handful, compared
// in place; a large one switches to a set.
class MemberNames {
public:
    // False when `name` was there already.
    bool add(const QByteArray& name)
    {
        if (!m_many.isEmpty() || m_few.size() == inPlace) {
            if (m_many.isEmpty())
                m_many = QSet<QByteArray>(m_few.cbegin(), m_few.cend());
            const qsizetype before = m_many.size();
            m_many.insert(name);
            return m_many.size() > before;
        }
        if (m_few.contains(name))
            return false;
        m_few.append(name);
        return true;
    }

private:
    static constexpr qsizetype inPlace = 16;
    QVarLengthArray<QByteArray, inPlace> m_few;
    QSet<QByteArray> m_many;
};

// Checks one JSON text byte by byte and says where and why it is not one.
class StrictChecker {
public:
    StrictChecker(QByteArrayView bytes, const JsonReader::Options& options)
        : m_bytes(bytes), m_loneSurrogates(options.loneSurrogates), m_unbuilt(options.unbuilt)
    {}

    // Where the values of the unbuilt members lie, in text order.
    struct Span {
        qsizetype from;
        qsizetype to;
    };
    const QList<Span>& unbuiltSpans() const { return m_spans; }

    std::optional<JsonReader::Error> document()
    {
        skipSpace();
        if (value(0)) {
            skipSpace();
            if (m_at == m_bytes.size())
                return std::nullopt;
            fail(u"text after the value"_s);
        }
        return m_error;
    }

private:
    bool fail(const QString& detail, JsonReader::Error::Kind kind = JsonReader::Error::Kind::Malformed)
    {
        if (!m_error)
            m_error = JsonReader::Error{.kind = kind, .offset = m_at, .detail = detail};
        return false;
    }

    bool unexpected() { return fail(atEnd() ? u"an unexpected end"_s : u"an unexpected character"_s); }

    bool atEnd() const { return m_at >= m_bytes.size(); }
    unsigned char peek() const { return atEnd() ? 0 : static_cast<unsigned char>(m_bytes[m_at]); }

    bool take(char expected)
    {
        if (atEnd() || m_bytes[m_at] != expected)
            return false;
        ++m_at;
        return true;
    }

    bool expect(char expected) { return take(expected) || unexpected(); }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }

    bool value(int depth)
    {
        switch (peek()) {
        case '{':
        case '[':
            if (depth >= maxNesting)
                return fail(u"nesting deeper than %1 levels"_s.arg(maxNesting));
            return peek() == '{' ? object(depth + 1) : array(depth + 1);
        case '"':
            return string().has_value();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }

    bool array(int depth)
    {
        ++m_at;
        skipSpace();
        if (take(']'))
            return true;
        do {
            skipSpace();
            if (!value(depth))
                return false;
            skipSpace();
        } while (take(','));
        return expect(']');
    }

    bool object(int depth)
    {
        ++m_at;
        skipSpace();
        if (take('}'))
            return true;
        MemberNames names;
        // Whether every member on the way here lies on an unbuilt member's path.
        const bool onPath = !m_unbuilt.isEmpty() && m_path.size() == depth - 1;
        do {
            skipSpace();
            const qsizetype start = m_at;
            if (peek() != '"')
                return unexpected();
            const std::optional<QByteArray> name = string(Text::Kept);
            if (!name)
                return false;
            if (!names.add(*name)) {
                m_at = start;
                return fail(QString::fromUtf8(*name), JsonReader::Error::Kind::DuplicateKey);
            }
            skipSpace();
            if (!expect(':'))
                return false;
            skipSpace();
            const Along along = onPath ? follow(*name) : Along::off;
            const qsizetype valueStart = m_at;
            const bool read = value(depth);
            if (along != Along::off)
                m_path.removeLast();
            if (!read)
                return false;
            if (along == Along::whole)
                m_spans.append({valueStart, m_at});
            skipSpace();
        } while (take(','));
        return expect('}');
    }

    // How a member's key stands to the unbuilt paths: off them, on the way
    // to one (its key then stays on `m_path` while its value is read), or
    // naming one.
    enum class Along { off, prefix, whole };

    Along follow(const QByteArray& name)
    {
        m_path.append(name);
        Along along = Along::off;
        for (const JsonReader::MemberPath& path : m_unbuilt) {
            if (path.size() < m_path.size() || !std::equal(m_path.cbegin(), m_path.cend(), path.cbegin()))
                continue;
            if (path.size() == m_path.size())
                return Along::whole;
            along = Along::prefix;
        }
        if (along == Along::off)
            m_path.removeLast();
        return along;
    }

    bool word(QByteArrayView expected)
    {
        if (!m_bytes.sliced(m_at).startsWith(expected))
            return unexpected();
        m_at += expected.size();
        return true;
    }

    bool digits()
    {
        const qsizetype start = m_at;
        while (peek() >= '0' && peek() <= '9')
            ++m_at;
        return m_at > start || unexpected();
    }

    bool number()
    {
        take('-');
        if (!take('0') && !(peek() >= '1' && peek() <= '9' && digits()))
            return unexpected();
        if (take('.') && !digits())
            return false;
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (!take('+'))
                take('-');
            return digits();
        }
        return true;
    }

    std::optional<char16_t> hexUnit()
    {
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = peek();
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                fail(u"a \\u escape without four hex digits"_s);
                return std::nullopt;
            }
            unit = char16_t(unit << 4 | digit);
            ++m_at;
        }
        return unit;
    }

    // After "\u": a unit that is no surrogate, or a high surrogate followed by
    // the escape of a low one.
    bool unicodeEscape(QString* decoded)
    {
        const qsizetype start = m_at;
        const auto unit = hexUnit();
        if (!unit)
            return false;
        append(decoded, *unit);
        if (*unit < 0xD800 || *unit > 0xDFFF || m_loneSurrogates == JsonReader::LoneSurrogates::Kept)
            return true;
        if (*unit <= 0xDBFF && take('\\') && take('u')) {
            const auto low = hexUnit();
            if (!low)
                return false;
            append(decoded, *low);
            if (*low >= 0xDC00 && *low <= 0xDFFF)
                return true;
        }
        m_at = start;
        return fail(u"an escape of half a surrogate pair"_s);
    }

    static void append(QString* decoded, char16_t unit)
    {
        if (decoded)
            decoded->append(QChar(unit));
    }

    bool escape(QString* decoded)
    {
        static constexpr std::pair<char, char16_t> simple[] = {{'"', u'"'},  {'\\', u'\\'}, {'/', u'/'},  {'b', u'\b'},
                                                               {'f', u'\f'}, {'n', u'\n'},  {'r', u'\r'}, {'t', u'\t'}};
        for (const auto& [letter, unit] : simple) {
            if (take(letter)) {
                append(decoded, unit);
                return true;
            }
        }
        if (take('u'))
            return unicodeEscape(decoded);
        return fail(u"an unknown escape"_s);
    }

    bool continuation(unsigned char low = 0x80, unsigned char high = 0xBF)
    {
        if (atEnd() || peek() < low || peek() > high)
            return false;
        ++m_at;
        return true;
    }

    // One character of two to four bytes whose lead byte has been taken: the
    // shortest form only, no surrogates, nothing above U+10FFFF.
    bool multiByte(unsigned char lead)
    {
        if (lead >= 0xC2 && lead <= 0xDF)
            return continuation();
        if (lead == 0xE0)
            return continuation(0xA0) && continuation();
        if (lead == 0xED)
            return continuation(0x80, 0x9F) && continuation();
        if (lead >= 0xE1 && lead <= 0xEF)
            return continuation() && continuation();
        if (lead == 0xF0)
            return continuation(0x90) && continuation() && continuation();
        if (lead >= 0xF1 && lead <= 0xF3)
            return continuation() && continuation() && continuation();
        if (lead == 0xF4)
            return continuation(0x80, 0x8F) && continuation() && continuation();
        return false;
    }

    // Of a key, its text in UTF-8 is needed: its bytes as they stand when it
    // has no escape, so that comparing keys costs no copy. Of a value, only
    // whether it is well formed.
    enum class Text { Kept, Dropped };

    std::optional<QByteArray> string(Text text = Text::Dropped)
    {
        const qsizetype start = ++m_at;
        QString decoded;
        QString* kept = text == Text::Kept ? &decoded : nullptr;
        qsizetype plainFrom = start;
        while (!atEnd()) {
            const qsizetype at = m_at;
            const unsigned char c = peek();
            ++m_at;
            if (c == '"') {
                if (!kept)
                    return QByteArray();
                const QByteArrayView plain = m_bytes.sliced(plainFrom, at - plainFrom);
                if (plainFrom == start)
                    return QByteArray::fromRawData(plain.data(), plain.size());
                return (decoded + QString::fromUtf8(plain)).toUtf8();
            }
            if (c < 0x20) {
                m_at = at;
                fail(u"a raw control character inside a string"_s);
                return std::nullopt;
            }
            if (c == '\\') {
                if (kept)
                    kept->append(QString::fromUtf8(m_bytes.sliced(plainFrom, at - plainFrom)));
                if (!escape(kept))
                    return std::nullopt;
                plainFrom = m_at;
            }
            if (c >= 0x80 && !multiByte(c)) {
                m_at = at;
                fail(u"bytes that are not UTF-8"_s);
                return std::nullopt;
            }
        }
        unexpected();
        return std::nullopt;
    }

    QByteArrayView m_bytes;
    JsonReader::LoneSurrogates m_loneSurrogates;
    const QList<JsonReader::MemberPath>& m_unbuilt;
    // The keys from the top down to the object being read, while they all
    // lie on an unbuilt path.
    JsonReader::MemberPath m_path;
    QList<Span> m_spans;
    qsizetype m_at = 0;
    std::optional<JsonReader::Error> m_error;
};

QString topName(JsonReader::Top top)
{
    switch (top) {
    case JsonReader::Top::Object:
        return u"a JSON object"_s;
    case JsonReader::Top::Array:
        return u"a JSON list"_s;
    case JsonReader::Top::ObjectOrArray:
        return u"a JSON object or list"_s;
    }
    return {};
}

bool fitsTop(QByteArrayView bytes, JsonReader::Top top)
{
    const char first = bytes.trimmed().isEmpty() ? 0 : bytes.trimmed().front();
    switch (top) {
    case JsonReader::Top::Object:
        return first == '{';
    case JsonReader::Top::Array:
        return first == '[';
    case JsonReader::Top::ObjectOrArray:
        return first == '{' || first == '[';
    }
    return false;
}

// The text with each unbuilt member's value written as null; the text itself,
// uncopied, when there is none.
QByteArray withoutUnbuilt(QByteArrayView bytes, const QList<StrictChecker::Span>& spans)
{
    if (spans.isEmpty())
        return QByteArray::fromRawData(bytes.data(), bytes.size());
    QByteArray kept;
    qsizetype from = 0;
    for (const StrictChecker::Span& span : spans) {
        kept.append(bytes.sliced(from, span.from - from)).append("null");
        from = span.to;
    }
    return kept.append(bytes.sliced(from));
}

} // namespace

QString JsonReader::Error::message() const
{
    switch (kind) {
    case Kind::TooLarge:
        return u"too large: "_s + detail;
    case Kind::Malformed:
        return u"not JSON: %1 at byte %2"_s.arg(detail).arg(offset);
    case Kind::DuplicateKey:
        return u"ambiguous JSON: the key \"%1\" appears twice in one object at byte %2"_s.arg(detail).arg(offset);
    case Kind::WrongTop:
        return u"not "_s + detail;
    }
    return {};
}

std::expected<QJsonValue, JsonReader::Error> JsonReader::read(QByteArrayView bytes, const Options& options)
{
    if (bytes.size() > options.maxBytes)
        return std::unexpected(
            Error{.kind = Error::Kind::TooLarge, .detail = u"more than %1 bytes"_s.arg(options.maxBytes)});
    StrictChecker checker(bytes, options);
    if (std::optional<Error> error = checker.document())
        return std::unexpected(std::move(*error));
    if (!fitsTop(bytes, options.top))
        return std::unexpected(Error{.kind = Error::Kind::WrongTop, .detail = topName(options.top)});
    // What passed the check can still fail here: Qt takes no number beyond a
    // double's range.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(withoutUnbuilt(bytes, checker.unbuiltSpans()), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(Error{.offset = parseError.offset, .detail = parseError.errorString()});
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

std::expected<QJsonObject, JsonReader::Error> JsonReader::object(QByteArrayView bytes, qsizetype maxBytes)
{
    std::expected<QJsonValue, Error> value = read(bytes, {.maxBytes = maxBytes});
    if (!value)
        return std::unexpected(std::move(value.error()));
    return value->toObject();
}
