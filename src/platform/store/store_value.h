#pragma once

#include "platform/json_writer.h"
#include "platform/store/sqlite_database.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>

#include <cmath>
#include <optional>

// How one attribute type crosses into an SQLite column and back. A model type
// with a structured or enumerated attribute specialises StoreValue for it.
// `read` gets a non-null column value; nulls never reach it. A type read in
// nearly every row also has `readColumn`, which takes the value straight from
// the statement without a QVariant in between.
template <class T> struct StoreValue;

template <class T> T storedColumn(const SqliteStatement& statement, int column)
{
    if constexpr (requires { StoreValue<T>::readColumn(statement, column); })
        return StoreValue<T>::readColumn(statement, column);
    else
        return StoreValue<T>::read(statement.column(column));
}

template <> struct StoreValue<QString> {
    static constexpr const char* sqlType = "TEXT";
    static QVariant write(const QString& v) { return v.isNull() ? QVariant(QStringLiteral("")) : QVariant(v); }
    static QString read(const QVariant& v) { return v.toString(); }
    static QString readColumn(const SqliteStatement& s, int c) { return s.columnText(c); }
};

template <> struct StoreValue<bool> {
    static constexpr const char* sqlType = "INTEGER";
    static QVariant write(bool v) { return QVariant(qint64(v ? 1 : 0)); }
    static bool read(const QVariant& v) { return v.toLongLong() != 0; }
    static bool readColumn(const SqliteStatement& s, int c) { return s.columnInt64(c) != 0; }
};

template <> struct StoreValue<int> {
    static constexpr const char* sqlType = "INTEGER";
    static QVariant write(int v) { return QVariant(qint64(v)); }
    static int read(const QVariant& v) { return int(v.toLongLong()); }
    static int readColumn(const SqliteStatement& s, int c) { return int(s.columnInt64(c)); }
};

template <> struct StoreValue<qint64> {
    static constexpr const char* sqlType = "INTEGER";
    static QVariant write(qint64 v) { return QVariant(v); }
    static qint64 read(const QVariant& v) { return v.toLongLong(); }
    static qint64 readColumn(const SqliteStatement& s, int c) { return s.columnInt64(c); }
};

template <> struct StoreValue<double> {
    static constexpr const char* sqlType = "REAL";
    // SQLite turns NaN into NULL; keep the column non-null so a reload gives a number.
    static QVariant write(double v) { return QVariant(std::isnan(v) ? 0.0 : v); }
    static double read(const QVariant& v) { return v.toDouble(); }
    static double readColumn(const SqliteStatement& s, int c) { return s.columnDouble(c); }
};

// Dates are kept as whole milliseconds since 1970 in UTC, which is exactly what
// QDateTime holds, so a date survives a save and a load unchanged.
template <> struct StoreValue<QDateTime> {
    static constexpr const char* sqlType = "INTEGER";
    static QVariant write(const QDateTime& v) { return QVariant(qint64(v.toMSecsSinceEpoch())); }
    static QDateTime read(const QVariant& v) { return QDateTime::fromMSecsSinceEpoch(v.toLongLong(), Qt::UTC); }
    static QDateTime readColumn(const SqliteStatement& s, int c)
    {
        return QDateTime::fromMSecsSinceEpoch(s.columnInt64(c), Qt::UTC);
    }
};

template <> struct StoreValue<QUuid> {
    static constexpr const char* sqlType = "TEXT";
    static QVariant write(const QUuid& v) { return QVariant(v.toString(QUuid::WithoutBraces).toUpper()); }
    static QUuid read(const QVariant& v) { return QUuid::fromString(v.toString()); }
    static QUuid readColumn(const SqliteStatement& s, int c)
    {
        const QByteArrayView text = s.columnUtf8(c);
        if (const std::optional<QUuid> stored = uuidFromStoredText(text))
            return *stored;
        return QUuid::fromString(QUtf8StringView(text.data(), text.size()));
    }

private:
    // The form `write` gives ("8-4-4-4-12" hexadecimal digits), read without
    // the general parser: stores hold one in nearly every row.
    static std::optional<QUuid> uuidFromStoredText(QByteArrayView text);
};

template <> struct StoreValue<QByteArray> {
    static constexpr const char* sqlType = "BLOB";
    static QVariant write(const QByteArray& v) { return QVariant(v.isNull() ? QByteArray("") : v); }
    static QByteArray read(const QVariant& v) { return v.toByteArray(); }
};

// A list of texts is kept as a JSON array. It is written text by text, in
// the bytes a compact QJsonDocument gives, without a document made for every
// row saved.
template <> struct StoreValue<QStringList> {
    static constexpr const char* sqlType = "TEXT";
    static QVariant write(const QStringList& v)
    {
        QByteArray out("[");
        for (qsizetype i = 0; i < v.size(); ++i) {
            if (i > 0)
                out += ',';
            JsonWriter::appendString(out, v[i], JsonWriter::Slashes::Plain);
        }
        out += ']';
        return QVariant(QString::fromUtf8(out));
    }
    static QStringList read(const QVariant& v)
    {
        QStringList out;
        for (const QJsonValue& item : QJsonDocument::fromJson(v.toString().toUtf8()).array())
            out.append(item.toString());
        return out;
    }
};

// Optional attributes store NULL when absent.
template <class T> struct StoreValue<std::optional<T>> {
    static constexpr const char* sqlType = StoreValue<T>::sqlType;
    static QVariant write(const std::optional<T>& v) { return v ? StoreValue<T>::write(*v) : QVariant(); }
    static std::optional<T> read(const QVariant& v) { return StoreValue<T>::read(v); }
    static std::optional<T> readColumn(const SqliteStatement& s, int c) { return storedColumn<T>(s, c); }
};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
