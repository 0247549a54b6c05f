#pragma once

#include "model/gate_note.h"
#include "model/synced_entity.h"

#include <QByteArray>
#include <QStringList>

#include <expected>
#include <optional>

class Project;

// The reading of one pull or merge request in the review gate: which files were
// read at which head commit, the ticked checklist items and the notes.
class ReviewRecord : public SyncedEntity<ReviewRecord> {
public:
    static constexpr auto tableName = "reviews";
    static const EntityDescription& entityDescription();

protected:
    const QSet<QString>& localColumns() const override;

public:
    // Why notes were not written.
    struct NotesError {
        QString message() const;
    };

    ReviewRecord(QString pullRequestNodeID, QString headRefOid);
    explicit ReviewRecord(LoadingTag tag) : SyncedEntity(tag) {}

    QString pullRequestNodeID() const { return m_pullRequestNodeID; }
    void setPullRequestNodeID(QString v) { assign(m_pullRequestNodeID, std::move(v)); }
    QString headRefOid() const { return m_headRefOid; }
    void setHeadRefOid(QString v) { assign(m_headRefOid, std::move(v)); }
    QStringList readFileIDs() const { return m_readFileIDs; }
    void setReadFileIDs(QStringList v) { assign(m_readFileIDs, std::move(v)); }
    QStringList tickedItems() const { return m_tickedItems; }
    void setTickedItems(QStringList v) { assign(m_tickedItems, std::move(v)); }
    std::optional<QString> carriedFromOid() const { return m_carriedFromOid; }
    void setCarriedFromOid(std::optional<QString> v) { assign(m_carriedFromOid, std::move(v)); }
    std::optional<QDateTime> completedAt() const { return m_completedAt; }
    void setCompletedAt(std::optional<QDateTime> v) { assign(m_completedAt, std::move(v)); }
    std::optional<QStringList> priorReadFileIDs() const { return m_priorReadFileIDs; }
    void setPriorReadFileIDs(std::optional<QStringList> v) { assign(m_priorReadFileIDs, std::move(v)); }
    std::optional<QByteArray> notesData() const { return m_notesData; }
    void setNotesData(std::optional<QByteArray> v) { assign(m_notesData, std::move(v)); }

    // The notes stored in notesData that read back; empty when it holds no
    // JSON array. Elements that do not read as notes are left out here and kept in
    // the stored bytes.
    QList<GateNote> notes() const;
    // Stores the notes, followed by the stored elements that did not read as
    // notes, unchanged; notesData becomes absent when nothing is left. Refuses,
    // changing nothing, when notesData holds bytes that are not a JSON array, so
    // that a write never destroys notes this version cannot read.
    [[nodiscard]] std::expected<void, NotesError> setNotes(const QList<GateNote>& notes, const QDateTime& now);

    // Starts an empty reading at a new head and sets the earlier one aside for
    // carryForward. The ticked items and the notes belong to the change and stay.
    void moveToHead(const QString& headRefOid, const QDateTime& now);
    // Marks read again, in their order, those of contentIDs (the keys of the
    // change's files that name their content) that were read at an earlier
    // head: the same key means the file did not change. The reading is
    // complete when that leaves every one of currentFileIDs read.
    void carryForward(const QStringList& contentIDs, const QStringList& currentFileIDs, const QDateTime& now);
    // Marks one file read; the reading is complete once every one of
    // currentFileIDs, the keys of the files the change lists, is read.
    void markRead(const QString& fileID, const QStringList& currentFileIDs, const QDateTime& now);
    // How many of the files' keys are read. Keys of files that have since left
    // the change are not counted, so they never stand in for a file still to
    // read.
    qsizetype readCount(const QStringList& fileIDs) const;
    // Ticks an unticked checklist item, or unticks a ticked one.
    void toggleItem(const QString& key, const QDateTime& now);
    // Clears the reading and what was set aside; head, ticks and notes stay.
    void reset(const QDateTime& now);

    // Whether the change has been read at that head: every file when the count is
    // known, otherwise whether the reading was completed.
    bool isComplete(const QString& headRefOid, int changedFileCount) const;

    Project* project() const { return m_project; }
    void setProject(Project* project);

private:
    friend class Project;
    QString m_pullRequestNodeID;
    QString m_headRefOid;
    QStringList m_readFileIDs;
    QStringList m_tickedItems;
    std::optional<QString> m_carriedFromOid;
    std::optional<QDateTime> m_completedAt;
    std::optional<QStringList> m_priorReadFileIDs;
    std::optional<QByteArray> m_notesData;
    Project* m_project = nullptr;
};
