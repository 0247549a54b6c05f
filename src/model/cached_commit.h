#pragma once

#include "platform/store/store_value.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

class Calendar;

// One commit of a cached pull or merge request, as the forge listed it.
struct CachedCommit {
    // Why a stored commit could not be read back.
    struct DecodeError {
        QString key; // the key that was missing or held the wrong type
        QString message() const;
    };

    QString oid;
    QString messageHeadline;
    std::optional<QDateTime> committedAt;

    // How long ago the commit was made, beside it in the list of a request's
    // commits: "just now", "5m ago", "3h ago", "2d ago", and from two weeks on
    // its month and day. None without a commit date.
    std::optional<QString> agoText(const QDateTime& now, const Calendar& calendar) const;

    // Keys "oid", "messageHeadline" and, only when present, "committedAt"
    // (milliseconds since 1970).
    QJsonObject toJson() const;
    static std::expected<CachedCommit, DecodeError> fromJson(const QJsonObject& object);

    friend bool operator==(const CachedCommit&, const CachedCommit&) = default;
};

// Kept as a JSON array of the commits' objects. A stored commit that does not
// read back is left out: the next read of the forge rewrites the list anyway.
template <> struct StoreValue<QList<CachedCommit>> {
    static constexpr const char* sqlType = "BLOB";
    static QVariant write(const QList<CachedCommit>& commits);
    static QList<CachedCommit> read(const QVariant& value);
};
