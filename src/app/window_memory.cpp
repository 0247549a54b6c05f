#include "app/window_memory.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"

#include <QJsonDocument>

namespace {

constexpr qint64 keptSeconds = 30 * 24 * 60 * 60;

// All records; a table that is not an object of objects counts as empty, so
// the next store or forget replaces it.
QJsonObject loadRecords(const Defaults& defaults)
{
    const std::optional<QByteArray> data = defaults.dataValue(DefaultsKeys::benchWindows);
    if (!data)
        return {};
    const QJsonObject records = QJsonDocument::fromJson(*data).object();
    for (const QJsonValue& record : records)
        if (!record.isObject())
            return {};
    return records;
}

void saveRecords(Defaults& defaults, const QJsonObject& records)
{
    defaults.setData(DefaultsKeys::benchWindows, QJsonDocument(records).toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<QJsonObject> WindowMemory::read() const
{
    const QJsonValue record = loadRecords(*m_defaults).value(uuidText(m_id));
    if (!record.isObject())
        return std::nullopt;
    return record.toObject();
}

std::optional<QJsonValue> WindowMemory::value(QStringView key) const
{
    const std::optional<QJsonObject> record = read();
    if (!record || !record->contains(key))
        return std::nullopt;
    return record->value(key);
}

void WindowMemory::forget() const
{
    QJsonObject records = loadRecords(*m_defaults);
    records.remove(uuidText(m_id));
    saveRecords(*m_defaults, records);
}

void WindowMemory::store(const QList<Change>& changes, const QDateTime& now) const
{
    QJsonObject records = loadRecords(*m_defaults);
    const QString key = uuidText(m_id);
    QJsonObject record = records.value(key).toObject();
    for (const auto& [name, value] : changes) {
        if (value)
            record.insert(name, *value);
        else
            record.remove(name);
    }
    record.insert(DefaultsKeys::benchWindowTouched.toString(), isoMillis(now));
    records.insert(key, record);
    saveRecords(*m_defaults, records);
}

void WindowMemory::prune(Defaults& defaults, const QDateTime& now)
{
    const QJsonObject records = loadRecords(defaults);
    QJsonObject kept;
    for (auto it = records.begin(); it != records.end(); ++it) {
        const QDateTime touched = QDateTime::fromString(
            it.value().toObject().value(DefaultsKeys::benchWindowTouched.toString()).toString(), Qt::ISODateWithMs);
        if (touched.isValid() && touched.secsTo(now) < keptSeconds)
            kept.insert(it.key(), it.value());
    }
    if (kept != records)
        saveRecords(defaults, kept);
}
