#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <concepts>
#include <cstddef>
#include <expected>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

// A JSON document in memory: every message to and from a language server and
// every record decoded from one. An immutable value with six cases; copies are
// cheap (arrays and objects are shared) and may cross threads.
//
// Every number is a double, so 1 and 1.0 are the same value, while true and 1
// never are. An object keeps no member order. Looking up a member that is
// absent gives nothing; looking up one that holds null gives null.
class JSON {
public:
    enum class Kind { boolean, number, string, array, object, null };

    using Array = QList<JSON>;
    class Object;

    // Literals, for code that assembles messages.
    JSON() = default;
    JSON(std::nullptr_t) {}
    template <std::same_as<bool> B> JSON(B flag) : m_value(flag) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    JSON(I number) : m_value(double(number))
    {}
    JSON(double number) : m_value(number) {}
    JSON(QString text) : m_value(std::move(text)) {}
    JSON(const char16_t* text) : m_value(QString::fromUtf16(text)) {}
    JSON(Array elements);
    JSON(Object members);

    // {{u"a"_s, 1}, {u"b"_s, u"x"_s}}: an object; the keys of one literal are distinct.
    static JSON object(std::initializer_list<std::pair<QString, JSON>> members);
    static JSON array(std::initializer_list<JSON> elements);

    Kind kind() const { return Kind(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // Readings by case; each gives nothing for any other case.
    std::optional<bool> boolean() const;
    std::optional<double> number() const;
    // The text of a string; nullptr for any other case.
    const QString* string() const;
    const Array* array() const;
    const Object* object() const;

    // The integer a number stands for: only when it is integral and below 1e15
    // in magnitude. 2.5, NaN, 1e15 and every non-number give nothing; nothing
    // is ever truncated.
    std::optional<qint64> integer() const;

    // The member under `key` of an object (possibly null); nullptr when this is
    // no object or has no such member.
    const JSON* find(const QString& key) const;
    // The member at the end of a path of keys, stepping through objects.
    const JSON* find(std::initializer_list<QString> path) const;

    // Shortcuts for the frequent reading of one member by case.
    const QString* stringAt(const QString& key) const;
    std::optional<qint64> integerAt(const QString& key) const;
    // True when the member is the boolean true.
    bool isTrueAt(const QString& key) const;

    // Parses one JSON text; a single number, string, boolean or null is a text
    // too. Fails on anything that is not exactly one well-formed text.
    struct ParseError {
        qsizetype offset = 0;
    };
    static std::expected<JSON, ParseError> parse(QByteArrayView bytes);

    // Compact UTF-8 text: no spaces, slashes not escaped, integral numbers below
    // 1e15 without a fraction. Member order is unspecified.
    QByteArray encoded() const;

    friend bool operator==(const JSON& a, const JSON& b);

private:
    using Value = std::variant<bool, double, QString, std::shared_ptr<const Array>, std::shared_ptr<const Object>,
                               std::monostate>;
    Value m_value{std::monostate{}};
};

// The members of an object: keys unique, order without meaning. Kept flat,
// since the objects of the protocol are small and many: a lookup compares a
// handful of keys, and a parsed object costs one allocation.
class JSON::Object {
public:
    using Member = std::pair<QString, JSON>;

    Object() = default;
    // The keys of one literal are distinct.
    Object(std::initializer_list<Member> members);
    // Members as read; of a repeated key the last one stands.
    explicit Object(QList<Member> members);

    // Sets the member, replacing one with the same key.
    void insert(const QString& key, JSON value);
    const JSON* find(const QString& key) const;
    bool contains(const QString& key) const { return find(key) != nullptr; }
    qsizetype size() const { return m_members.size(); }
    bool isEmpty() const { return m_members.isEmpty(); }

    QList<Member>::const_iterator begin() const { return m_members.cbegin(); }
    QList<Member>::const_iterator end() const { return m_members.cend(); }

    // The same keys with equal members, in any order.
    friend bool operator==(const Object& a, const Object& b);

private:
    QList<Member> m_members;
};

// The member under `key` of a value that may itself be absent.
const JSON* jsonMember(const JSON* value, const QString& key);
