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

    QUuid id() const { return m_id; }
    void setId(QUuid v) { assign(m_id, v); }
    QString registry() const { return m_registry; }
    void setRegistry(QString v) { assign(m_registry, std::move(v)); }
    QString name() const { return m_name; }
    void setName(QString v) { assign(m_name, std::move(v)); }
    QString version() const { return m_version; }
    void setVersion(QString v) { assign(m_version, std::move(v)); }
    // Where the notes came from, in the backend's words.
    QString sourceKind() const { return m_sourceKind; }
    void setSourceKind(QString v) { assign(m_sourceKind, std::move(v)); }
    std::optional<QString> sourceURL() const { return m_sourceURL; }
    void setSourceURL(std::optional<QString> v) { assign(m_sourceURL, std::move(v)); }
    std::optional<ReleaseSummaryBody> summary() const { return m_summary; }
    void setSummary(std::optional<ReleaseSummaryBody> v) { assign(m_summary, std::move(v)); }
    QDateTime fetchedAt() const { return m_fetchedAt; }
    void setFetchedAt(QDateTime v) { assign(m_fetchedAt, std::move(v)); }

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
    QUuid m_id;
    QString m_registry;
    QString m_name;
    QString m_version;
    QString m_sourceKind;
    std::optional<QString> m_sourceURL;
    std::optional<ReleaseSummaryBody> m_summary;
    QDateTime m_fetchedAt;
};
