#pragma once

#include "model/release_summary_body.h"
#include "platform/store/model_context.h"
#include "platform/store/model_object.h"

#include <QDateTime>
#include <QUuid>

#include <expected>
#include <optional>

// The bench's copy of one release briefing: the summarised notes of one version
// of one package in one registry. A cache in memory, never synced.
class TavrinBriefing : public ModelObject {
public:
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    TavrinBriefing(QUuid id, QString registry, QString name, QString version);
    explicit TavrinBriefing(LoadingTag) {}

    QUuid id() const { return id_; }
    void setId(QUuid v) { assign(id_, v); }
    QString registry() const { return registry_; }
    void setRegistry(QString v) { assign(registry_, std::move(v)); }
    QString name() const { return name_; }
    void setName(QString v) { assign(name_, std::move(v)); }
    QString version() const { return version_; }
    void setVersion(QString v) { assign(version_, std::move(v)); }
    // Where the notes came from, in the backend's words.
    QString sourceKind() const { return sourceKind_; }
    void setSourceKind(QString v) { assign(sourceKind_, std::move(v)); }
    std::optional<QString> sourceURL() const { return sourceURL_; }
    void setSourceURL(std::optional<QString> v) { assign(sourceURL_, std::move(v)); }
    std::optional<ReleaseSummaryBody> summary() const { return summary_; }
    void setSummary(std::optional<ReleaseSummaryBody> v) { assign(summary_, std::move(v)); }
    QDateTime fetchedAt() const { return fetchedAt_; }
    void setFetchedAt(QDateTime v) { assign(fetchedAt_, std::move(v)); }

    // The release published no notes: `sourceKind` is exactly "not_published".
    // Whether a summary is present plays no part.
    bool publishedNoNotes() const;

    // The briefings of the packages named, in fetch order. While no briefing
    // waits to be saved SQLite picks their rows; otherwise every briefing is
    // judged in memory.
    static std::expected<QList<TavrinBriefing*>, StoreError> ofPackages(const QStringList& names,
                                                                        const ModelContext& context);
    // The briefings of one package whose versions lie after `from` (any
    // version without one) and not after `to`, in ascending version order; a
    // version that does not compare with those bounds is left out.
    static QList<TavrinBriefing*> inJump(const QList<TavrinBriefing*>& briefings, const QString& name,
                                         const QString& registry, const std::optional<QString>& from,
                                         const QString& to);

private:
    QUuid id_;
    QString registry_;
    QString name_;
    QString version_;
    QString sourceKind_;
    std::optional<QString> sourceURL_;
    std::optional<ReleaseSummaryBody> summary_;
    QDateTime fetchedAt_;
};
