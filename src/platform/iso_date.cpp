#include "platform/iso_date.h"

#include <QRegularExpression>

QString isoSeconds(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODate);
}

QString isoMillis(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> parseInternetDate(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[Tt ]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([Zz]|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QString iso = text;
    iso[10] = u'T';
    const QDateTime date = QDateTime::fromString(iso.toUpper(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}
