#include "model/cached_commit.h"

#include "model/relative_age.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace Qt::StringLiterals;

QString CachedCommit::DecodeError::message() const
{
    return u"A cached commit has no readable \"%1\"."_s.arg(key);
}

std::optional<QString> CachedCommit::agoText(const QDateTime& now, const Calendar& calendar) const
{
    if (!committedAt)
        return std::nullopt;
    return relativeAge(*committedAt, now, calendar);
}

QJsonObject CachedCommit::toJson() const
{
    QJsonObject object{{"oid"_L1, oid}, {"messageHeadline"_L1, messageHeadline}};
    if (committedAt)
        object.insert("committedAt"_L1, committedAt->toMSecsSinceEpoch());
    return object;
}

std::expected<CachedCommit, CachedCommit::DecodeError> CachedCommit::fromJson(const QJsonObject& object)
{
    const QJsonValue oid = object.value("oid"_L1);
    if (!oid.isString())
        return std::unexpected(DecodeError{u"oid"_s});
    const QJsonValue headline = object.value("messageHeadline"_L1);
    if (!headline.isString())
        return std::unexpected(DecodeError{u"messageHeadline"_s});
    CachedCommit commit{oid.toString(), headline.toString(), std::nullopt};
    const QJsonValue at = object.value("committedAt"_L1);
    if (at.isDouble())
        commit.committedAt = QDateTime::fromMSecsSinceEpoch(std::llround(at.toDouble()), Qt::UTC);
    else if (!at.isUndefined() && !at.isNull())
        return std::unexpected(DecodeError{u"committedAt"_s});
    return commit;
}

QVariant StoreValue<QList<CachedCommit>>::write(const QList<CachedCommit>& commits)
{
    QJsonArray array;
    for (const CachedCommit& commit : commits)
        array.append(commit.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<CachedCommit> StoreValue<QList<CachedCommit>>::read(const QVariant& value)
{
    QList<CachedCommit> commits;
    for (const QJsonValue& item : QJsonDocument::fromJson(value.toByteArray()).array())
        if (const std::expected<CachedCommit, CachedCommit::DecodeError> commit =
                CachedCommit::fromJson(item.toObject()))
            commits.append(*commit);
    return commits;
}
