#include "platform/iso_date.h"

QString isoSeconds(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODate);
}

QString isoMillis(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}
