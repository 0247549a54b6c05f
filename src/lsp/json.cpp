#include "lsp/json.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Deeper nesting than this is refused rather than risk the stack: no message a
// language server sends comes near it.
constexpr int maxDepth = 1000;
constexpr double integerBound = 1e15;

class Parser {
public:
    explicit Parser(QByteArrayView bytes) : m_p(bytes.data()), m_begin(bytes.data()), m_end(bytes.data() + bytes.size())
    {}

    std::expected<JSON, JSON::ParseError> document()
    {
        skipSpace();
        auto value = this->value(0);
        skipSpace();
        if (!value || m_p != m_end)
            return std::unexpected(JSON::ParseError{m_p - m_begin});
        return std::move(*value);
    }

private:
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool literal(std::string_view word)
    {
        if (m_end - m_p < qsizetype(word.size()) || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    std::optional<JSON> value(int depth)
    {
        if (m_p == m_end || depth > maxDepth)
            return std::nullopt;
        switch (*m_p) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"': {
            auto text = string();
            if (!text)
                return std::nullopt;
            return JSON(std::move(*text));
        }
        case 't':
            return literal("true") ? std::optional(JSON(true)) : std::nullopt;
        case 'f':
            return literal("false") ? std::optional(JSON(false)) : std::nullopt;
        case 'n':
            return literal("null") ? std::optional(JSON()) : std::nullopt;
        default:
            return number();
        }
    }

    std::optional<JSON> number()
    {
        // The grammar first (from_chars takes more than JSON allows: "inf",
        // leading zeros, a leading "+"), then the conversion.
        const char* start = m_p;
        const char* p = m_p;
        auto digits = [&] {
            const char* from = p;
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
            return p - from;
        };
        if (p < m_end && *p == '-')
            ++p;
        if (p < m_end && *p == '0')
            ++p;
        else if (digits() == 0)
            return std::nullopt;
        if (p < m_end && *p == '.') {
            ++p;
            if (digits() == 0)
                return std::nullopt;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            if (digits() == 0)
                return std::nullopt;
        }
        double number = 0;
        const auto result = std::from_chars(start, p, number);
        if (result.ec == std::errc::result_out_of_range) {
            // Too small to represent reads as zero; too large is no number a
            // double can hold.
            number = std::strtod(std::string(start, p).c_str(), nullptr);
            if (!std::isfinite(number))
                return std::nullopt;
        } else if (result.ec != std::errc() || result.ptr != p) {
            return std::nullopt;
        }
        m_p = p;
        return JSON(number);
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::optional<char16_t> hex4()
    {
        if (m_end - m_p < 4)
            return std::nullopt;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(m_p[i]);
            if (digit < 0)
                return std::nullopt;
            unit = unit * 16 + digit;
        }
        m_p += 4;
        return char16_t(unit);
    }

    std::optional<QString> string()
    {
        ++m_p; // the opening quote
        const char* run = m_p;
        // The common case: no escapes, one conversion of the whole run.
        while (m_p < m_end && *m_p != '"' && *m_p != '\\') {
            if (static_cast<unsigned char>(*m_p) < 0x20)
                return std::nullopt;
            ++m_p;
        }
        if (m_p == m_end)
            return std::nullopt;
        if (*m_p == '"') {
            ++m_p;
            return QString::fromUtf8(run, m_p - 1 - run);
        }
        QString text = QString::fromUtf8(run, m_p - run);
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == '"') {
                ++m_p;
                return text;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            if (c != '\\') {
                run = m_p;
                while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                    ++m_p;
                text += QString::fromUtf8(run, m_p - run);
                continue;
            }
            if (++m_p == m_end)
                return std::nullopt;
            switch (*m_p++) {
            case '"':
                text += u'"';
                break;
            case '\\':
                text += u'\\';
                break;
            case '/':
                text += u'/';
                break;
            case 'b':
                text += u'\b';
                break;
            case 'f':
                text += u'\f';
                break;
            case 'n':
                text += u'\n';
                break;
            case 'r':
                text += u'\r';
                break;
            case 't':
                text += u'\t';
                break;
            case 'u': {
                const auto unit = hex4();
                if (!unit)
                    return std::nullopt;
                text += QChar(*unit);
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<JSON> array(int depth)
    {
        ++m_p;
        JSON::Array elements;
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return JSON(std::move(elements));
        }
        while (true) {
            skipSpace();
            auto element = value(depth + 1);
            if (!element)
                return std::nullopt;
            elements.append(std::move(*element));
            skipSpace();
            if (m_p == m_end)
                return std::nullopt;
            if (*m_p == ']') {
                ++m_p;
                return JSON(std::move(elements));
            }
            if (*m_p++ != ',')
                return std::nullopt;
        }
    }

    std::optional<JSON> object(int depth)
    {
        ++m_p;
        QList<JSON::Object::Member> members;
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return JSON(JSON::Object(std::move(members)));
        }
        while (true) {
            skipSpace();
            if (m_p == m_end || *m_p != '"')
                return std::nullopt;
            auto key = string();
            if (!key)
                return std::nullopt;
            skipSpace();
            if (m_p == m_end || *m_p++ != ':')
                return std::nullopt;
            skipSpace();
            auto member = value(depth + 1);
            if (!member)
                return std::nullopt;
            members.emplace_back(std::move(*key), std::move(*member));
            skipSpace();
            if (m_p == m_end)
                return std::nullopt;
            if (*m_p == '}') {
                ++m_p;
                return JSON(JSON::Object(std::move(members)));
            }
            if (*m_p++ != ',')
                return std::nullopt;
        }
    }

    const char* m_p;
    const char* m_begin;
    const char* m_end;
};

class Writer {
public:
    // False when a number has no JSON text.
    bool value(const JSON& value)
    {
        switch (value.kind()) {
        case JSON::Kind::boolean:
            m_out += *value.boolean() ? "true" : "false";
            return true;
        case JSON::Kind::number:
            return number(*value.number());
        case JSON::Kind::string:
            string(*value.string());
            return true;
        case JSON::Kind::array: {
            m_out += '[';
            bool first = true;
            for (const JSON& element : *value.array()) {
                if (!std::exchange(first, false))
                    m_out += ',';
                if (!this->value(element))
                    return false;
            }
            m_out += ']';
            return true;
        }
        case JSON::Kind::object: {
            m_out += '{';
            bool first = true;
            for (const auto& [key, member] : *value.object()) {
                if (!std::exchange(first, false))
                    m_out += ',';
                string(key);
                m_out += ':';
                if (!this->value(member))
                    return false;
            }
            m_out += '}';
            return true;
        }
        case JSON::Kind::null:
            m_out += "null";
            return true;
        }
        return true;
    }

    QByteArray take() { return std::move(m_out); }

private:
    bool number(double number)
    {
        if (!std::isfinite(number))
            return false;
        char text[32];
        const auto integer = JSON(number).integer();
        const auto result = integer ? std::to_chars(std::begin(text), std::end(text), *integer)
                                    : std::to_chars(std::begin(text), std::end(text), number);
        m_out.append(text, result.ptr - text);
        return true;
    }

    // A surrogate without its partner has no UTF-8 form, so it is written as
    // its escape: the text reads back exactly as it was.
    void string(const QString& text)
    {
        m_out += '"';
        qsizetype run = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar unit = text.at(i);
            if (!unit.isSurrogate())
                continue;
            if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            utf8(QStringView(text).sliced(run, i - run));
            escape(unit.unicode());
            run = i + 1;
        }
        utf8(QStringView(text).sliced(run));
        m_out += '"';
    }

    // Text without lone surrogates, with the characters JSON requires escaped.
    void utf8(QStringView text)
    {
        const QByteArray bytes = text.toUtf8();
        const char* run = bytes.constData();
        const char* end = run + bytes.size();
        for (const char* p = run; p < end; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            m_out.append(run, p - run);
            run = p + 1;
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            default:
                escape(c);
            }
        }
        m_out.append(run, end - run);
    }

    void escape(char16_t unit)
    {
        static constexpr char hex[] = "0123456789abcdef";
        m_out += "\\u";
        for (const int shift : {12, 8, 4, 0})
            m_out += hex[(unit >> shift) & 15];
    }

    QByteArray m_out;
};

} // namespace

JSON::JSON(Array elements) : m_value(std::make_shared<const Array>(std::move(elements))) {}

JSON::JSON(Object members) : m_value(std::make_shared<const Object>(std::move(members))) {}

JSON JSON::object(std::initializer_list<std::pair<QString, JSON>> members)
{
    return JSON(Object(members));
}

JSON::Object::Object(std::initializer_list<Member> members) : m_members(members)
{
    Q_ASSERT(std::ranges::all_of(m_members, [&](const Member& member) {
        return std::ranges::count(m_members, member.first, &Member::first) == 1;
    }));
}

JSON::Object::Object(QList<Member> members) : m_members(std::move(members))
{
    // Small objects are checked pair by pair; a large one through a table, so
    // that a server's object of many members costs no square time.
    constexpr qsizetype smallObject = 16;
    const qsizetype count = m_members.size();
    bool repeated = false;
    if (count <= smallObject) {
        for (qsizetype i = 0; i < count && !repeated; ++i) {
            for (qsizetype j = i + 1; j < count && !repeated; ++j)
                repeated = m_members[i].first == m_members[j].first;
        }
    } else {
        QSet<QString> keys;
        keys.reserve(count);
        for (const Member& member : m_members)
            keys.insert(member.first);
        repeated = keys.size() != count;
    }
    if (!repeated)
        return;
    QHash<QString, qsizetype> last;
    for (qsizetype i = 0; i < count; ++i)
        last.insert(m_members[i].first, i);
    QList<Member> unique;
    for (qsizetype i = 0; i < count; ++i) {
        if (last.value(m_members[i].first) == i)
            unique.append(std::move(m_members[i]));
    }
    m_members = std::move(unique);
}

void JSON::Object::insert(const QString& key, JSON value)
{
    for (Member& member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    m_members.emplace_back(key, std::move(value));
}

const JSON* JSON::Object::find(const QString& key) const
{
    for (const Member& member : m_members) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

bool operator==(const JSON::Object& a, const JSON::Object& b)
{
    if (a.size() != b.size())
        return false;
    return std::ranges::all_of(a, [&](const JSON::Object::Member& member) {
        const JSON* other = b.find(member.first);
        return other && *other == member.second;
    });
}

JSON JSON::array(std::initializer_list<JSON> elements)
{
    return JSON(Array(elements));
}

std::optional<bool> JSON::boolean() const
{
    if (const bool* flag = std::get_if<bool>(&m_value))
        return *flag;
    return std::nullopt;
}

std::optional<double> JSON::number() const
{
    if (const double* number = std::get_if<double>(&m_value))
        return *number;
    return std::nullopt;
}

const QString* JSON::string() const
{
    return std::get_if<QString>(&m_value);
}

const JSON::Array* JSON::array() const
{
    const auto* shared = std::get_if<std::shared_ptr<const Array>>(&m_value);
    return shared ? shared->get() : nullptr;
}

const JSON::Object* JSON::object() const
{
    const auto* shared = std::get_if<std::shared_ptr<const Object>>(&m_value);
    return shared ? shared->get() : nullptr;
}

std::optional<qint64> JSON::integer() const
{
    const double* x = std::get_if<double>(&m_value);
    // std::round rounds halves away from zero; NaN never equals itself.
    if (!x || *x != std::round(*x) || !(std::abs(*x) < integerBound))
        return std::nullopt;
    return qint64(*x);
}

const JSON* JSON::find(const QString& key) const
{
    const Object* members = object();
    return members ? members->find(key) : nullptr;
}

const JSON* JSON::find(std::initializer_list<QString> path) const
{
    const JSON* at = this;
    for (const QString& key : path) {
        at = at->find(key);
        if (!at)
            return nullptr;
    }
    return at;
}

const QString* JSON::stringAt(const QString& key) const
{
    const JSON* member = find(key);
    return member ? member->string() : nullptr;
}

std::optional<qint64> JSON::integerAt(const QString& key) const
{
    const JSON* member = find(key);
    return member ? member->integer() : std::nullopt;
}

bool JSON::isTrueAt(const QString& key) const
{
    const JSON* member = find(key);
    return member && member->boolean() == true;
}

std::expected<JSON, JSON::ParseError> JSON::parse(QByteArrayView bytes)
{
    return Parser(bytes).document();
}

QByteArray JSON::encoded() const
{
    Writer writer;
    if (!writer.value(*this))
        return QByteArrayLiteral("null");
    return writer.take();
}

bool operator==(const JSON& a, const JSON& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JSON::Kind::boolean:
        return a.boolean() == b.boolean();
    case JSON::Kind::number:
        return *a.number() == *b.number();
    case JSON::Kind::string:
        return *a.string() == *b.string();
    case JSON::Kind::array:
        return *a.array() == *b.array();
    case JSON::Kind::object:
        return *a.object() == *b.object();
    case JSON::Kind::null:
        return true;
    }
    return false;
}

const JSON* jsonMember(const JSON* value, const QString& key)
{
    return value ? value->find(key) : nullptr;
}
