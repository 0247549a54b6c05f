#include "platform/store/table_layout.h"

#include "platform/store/sqlite_database.h"

TableLayout::TableLayout(const QString& table, QList<Column> columnList, const QList<QStringList>& indexList)
    : columns(std::move(columnList))
{
    QStringList definitions{QStringLiteral("rowid INTEGER PRIMARY KEY")};
    QStringList selected{QStringLiteral("rowid")};
    for (const Column& column : columns) {
        definitions << sqlIdentifier(column.name) + QLatin1Char(' ') + column.sqlType;
        selected << sqlIdentifier(column.name);
    }
    createTable =
        QStringLiteral("CREATE TABLE %1 (%2)").arg(sqlIdentifier(table), definitions.join(QStringLiteral(", ")));
    selectColumns = selected.join(QStringLiteral(", "));
    for (const QStringList& indexed : indexList) {
        const QString name = table + QLatin1Char('_') + indexed.join(QLatin1Char('_'));
        QStringList named;
        for (const QString& column : indexed)
            named << sqlIdentifier(column);
        indexes.append({name, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                  .arg(sqlIdentifier(name), sqlIdentifier(table), named.join(QStringLiteral(", ")))});
    }
}
