#pragma once

#include "model/gate_note.h"
#include "model/syncable.h"

#include <QByteArray>
#include <QStringList>

#include <expected>
#include <optional>

class Project;

// The reading of one pull or merge request in the review gate: which files were
// read at which head commit, the ticked checklist items and the notes.
class ReviewRecord : public Syncable {
public:
    static constexpr auto tableName = "reviews";
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    QString syncTableName() const override { return QString::fromLatin1(tableName); }

protected:
    const QSet<QString>& localColumns() const override;

public:

    // Why notes were not written.
    struct NotesError {
        QString message() const;
    };

    ReviewRecord(QString pullRequestNodeID, QString headRefOid);
    explicit ReviewRecord(LoadingTag tag) : Syncable(tag) {}

    QString pullRequestNodeID() const { return pullRequestNodeID_; }
    void setPullRequestNodeID(QString v) { assign(pullRequestNodeID_, std::move(v)); }
    QString headRefOid() const { return headRefOid_; }
    void setHeadRefOid(QString v) { assign(headRefOid_, std::move(v)); }
    QStringList readFileIDs() const { return readFileIDs_; }
    void setReadFileIDs(QStringList v) { assign(readFileIDs_, std::move(v)); }
    QStringList tickedItems() const { return tickedItems_; }
    void setTickedItems(QStringList v) { assign(tickedItems_, std::move(v)); }
    std::optional<QString> carriedFromOid() const { return carriedFromOid_; }
    void setCarriedFromOid(std::optional<QString> v) { assign(carriedFromOid_, std::move(v)); }
    std::optional<QDateTime> completedAt() const { return completedAt_; }
    void setCompletedAt(std::optional<QDateTime> v) { assign(completedAt_, std::move(v)); }
    std::optional<QStringList> priorReadFileIDs() const { return priorReadFileIDs_; }
    void setPriorReadFileIDs(std::optional<QStringList> v) { assign(priorReadFileIDs_, std::move(v)); }
    std::optional<QByteArray> notesData() const { return notesData_; }
    void setNotesData(std::optional<QByteArray> v) { assign(notesData_, std::move(v)); }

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

    Project* project() const { return project_; }
    void setProject(Project* project);

private:
    friend class Project;
    QString pullRequestNodeID_;
    QString headRefOid_;
    QStringList readFileIDs_;
    QStringList tickedItems_;
    std::optional<QString> carriedFromOid_;
    std::optional<QDateTime> completedAt_;
    std::optional<QStringList> priorReadFileIDs_;
    std::optional<QByteArray> notesData_;
    Project* project_ = nullptr;
};
