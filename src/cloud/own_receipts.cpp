#include "cloud/own_receipts.h"

#include "platform/iso_date.h"
#include "platform/uuid_text.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace CloudStore {
namespace {

struct Stamp {
    qint64 msecs = 0;
    QString text;
};

// Within a millisecond the backend's texts, all in its one time zone, order
// by their finer digits as they stand.
bool earlier(const Stamp& a, const Stamp& b)
{
    return a.msecs != b.msecs ? a.msecs < b.msecs : a.text < b.text;
}

} // namespace

std::optional<OwnReceipts> OwnReceipts::read(const QByteArray& answer)
{
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isArray() || document.array().isEmpty())
        return std::nullopt;
    std::optional<Stamp> first;
    std::optional<Stamp> last;
    const QJsonArray rows = document.array();
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString text = row.value(QLatin1String("received_at")).toString();
        const std::optional<QDateTime> received = parseInternetDate(text);
        if (!received || !parseUuid(row.value(QLatin1String("id")).toString()))
            return std::nullopt;
        const Stamp stamp{.msecs = received->toMSecsSinceEpoch(), .text = text};
        if (!first || earlier(stamp, *first))
            first = stamp;
        if (!last || earlier(*last, stamp))
            last = stamp;
    }
    return OwnReceipts{.rows = rows.size(), .first = first->text, .last = last->text};
}

} // namespace CloudStore
