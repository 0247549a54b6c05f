#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The SQL shape of one model type's table, worked out once with the type so
// that opening a store only compares it with what the file holds: the
// statement that makes the table, as SQLite keeps it in the file's schema,
// and those of its indexes.
struct TableLayout {
    struct Column {
        QString name;
        QString sqlType;
    };
    struct Index {
        QString name;
        QString create;
    };

    TableLayout() = default;
    // `columns` in the order of the table, after "rowid"; each of `indexes`
    // lists the columns of one index in order.
    TableLayout(const QString& table, QList<Column> columns, const QList<QStringList>& indexes);

    QList<Column> columns;
    QString createTable;
    // "rowid" and then every column, as a read selects them.
    QString selectColumns;
    QList<Index> indexes;
};
