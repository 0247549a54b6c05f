#pragma once

#include <QByteArray>
#include <QVariant>

// A stored value the way SQLite compares it: its storage class first (null,
// then numbers, then text, then blobs), numbers by value, text by its UTF-8
// bytes. Lets a fetch order and filter objects in memory exactly as the same
// query orders and filters rows.
class SqlValue {
public:
    explicit SqlValue(const QVariant& value);

    bool isNull() const { return m_class == Class::null; }
    // Negative, zero or positive, as SQLite's BINARY collation would order them.
    static int compare(const SqlValue& a, const SqlValue& b);

private:
    enum class Class { null, number, text, blob };
    Class m_class = Class::null;
    bool m_isReal = false;
    qint64 m_integer = 0;
    double m_real = 0;
    QByteArray m_bytes;
};
