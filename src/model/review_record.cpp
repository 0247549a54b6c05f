#include "model/review_record.h"

#include "model/project.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The stored notes array taken apart element by element: the notes that read
// back, and the raw JSON text of every element that does not.
struct StoredNotes {
    QList<GateNote> notes;
    QList<QByteArray> unreadable;
};

// The raw text of each element of a valid JSON array, without the white space
// around it.
QList<QByteArray> rawElements(const QByteArray& json)
{
    QList<QByteArray> elements;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        if (const QByteArray element = json.sliced(start, end - start).trimmed(); !element.isEmpty())
            elements.append(element);
        start = end + 1;
    };
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (depth++ == 0)
                start = i + 1;
            break;
        case ']':
        case '}':
            if (--depth == 0)
                take(i);
            break;
        case ',':
            if (depth == 1)
                take(i);
            break;
        default:
            break;
        }
    }
    return elements;
}

// None when the bytes are not one JSON array.
std::optional<StoredNotes> readStoredNotes(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    const QList<QByteArray> raw = rawElements(data);
    if (raw.size() != array.size())
        return std::nullopt;
    StoredNotes stored;
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (std::optional<GateNote> note = GateNote::fromJson(array[i]))
            stored.notes.append(std::move(*note));
        else
            stored.unreadable.append(raw[i]);
    }
    return stored;
}

} // namespace

QString ReviewRecord::NotesError::message() const
{
    return u"The notes of this review are stored in a form Tavrin can't read, so they were left as they are."_s;
}

ReviewRecord::ReviewRecord(QString pullRequestNodeID, QString headRefOid)
    : pullRequestNodeID_(std::move(pullRequestNodeID)), headRefOid_(std::move(headRefOid))
{}

QList<GateNote> ReviewRecord::notes() const
{
    if (!notesData_)
        return {};
    const std::optional<StoredNotes> stored = readStoredNotes(*notesData_);
    return stored ? stored->notes : QList<GateNote>();
}

std::expected<void, ReviewRecord::NotesError> ReviewRecord::setNotes(const QList<GateNote>& notes, const QDateTime& now)
{
    QByteArrayList elements;
    for (const GateNote& note : notes)
        elements.append(note.toJson());
    // Empty bytes hold nothing that a write could destroy.
    if (notesData_ && !notesData_->isEmpty()) {
        const std::optional<StoredNotes> stored = readStoredNotes(*notesData_);
        if (!stored)
            return std::unexpected(NotesError{});
        elements += stored->unreadable;
    }
    setNotesData(elements.isEmpty() ? std::nullopt : std::optional('[' + elements.join(',') + ']'));
    setUpdatedAt(now);
    return {};
}

void ReviewRecord::moveToHead(const QString& headRefOid, const QDateTime& now)
{
    if (headRefOid_ == headRefOid)
        return;
    if (!readFileIDs_.isEmpty() || completedAt_)
        setCarriedFromOid(headRefOid_.isEmpty() ? std::nullopt : std::optional(headRefOid_));
    setHeadRefOid(headRefOid);
    if (!readFileIDs_.isEmpty())
        setPriorReadFileIDs(readFileIDs_);
    setReadFileIDs({});
    setCompletedAt(std::nullopt);
    setUpdatedAt(now);
}

void ReviewRecord::carryForward(const QStringList& contentIDs, const QStringList& currentFileIDs, const QDateTime& now)
{
    QStringList carried;
    if (priorReadFileIDs_)
        for (const QString& id : contentIDs)
            if (priorReadFileIDs_->contains(id) && !readFileIDs_.contains(id) && !carried.contains(id))
                carried.append(id);
    if (!carried.isEmpty()) {
        setReadFileIDs(readFileIDs_ + carried);
        if (!currentFileIDs.isEmpty() && readCount(currentFileIDs) >= currentFileIDs.size())
            setCompletedAt(now);
    }
    // Stamped at every carry, also when nothing came back, so the record's
    // time says when it last met the change's files.
    setUpdatedAt(now);
}

void ReviewRecord::markRead(const QString& fileID, const QStringList& currentFileIDs, const QDateTime& now)
{
    if (readFileIDs_.contains(fileID))
        return;
    setReadFileIDs(readFileIDs_ + QStringList{fileID});
    if (readCount(currentFileIDs) >= currentFileIDs.size())
        setCompletedAt(now);
    setUpdatedAt(now);
}

qsizetype ReviewRecord::readCount(const QStringList& fileIDs) const
{
    const QSet<QString> read(readFileIDs_.begin(), readFileIDs_.end());
    return std::ranges::count_if(fileIDs, [&](const QString& id) { return read.contains(id); });
}

void ReviewRecord::toggleItem(const QString& key, const QDateTime& now)
{
    QStringList items = tickedItems_;
    if (!items.removeOne(key))
        items.append(key);
    setTickedItems(std::move(items));
    setUpdatedAt(now);
}

void ReviewRecord::reset(const QDateTime& now)
{
    setReadFileIDs({});
    setPriorReadFileIDs(std::nullopt);
    setCarriedFromOid(std::nullopt);
    setCompletedAt(std::nullopt);
    setUpdatedAt(now);
}

bool ReviewRecord::isComplete(const QString& headRefOid, int changedFileCount) const
{
    if (headRefOid_ != headRefOid)
        return false;
    if (changedFileCount > 0)
        return readFileIDs_.size() >= changedFileCount;
    return completedAt_.has_value();
}

void ReviewRecord::setProject(Project* project)
{
    setAwaitedParentID(std::nullopt);
    relate(*this, &ReviewRecord::project_, project, &Project::reviews_);
}

const EntityDescription& ReviewRecord::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("ReviewRecord"), [] { return ModelObject::make<ReviewRecord>(LoadingTag{}); },
        {idAttribute(), awaitedParentAttribute(), updatedAtAttribute(),
         attribute("pullRequestNodeID", &ReviewRecord::pullRequestNodeID_),
         attribute("headRefOid", &ReviewRecord::headRefOid_), attribute("readFileIDs", &ReviewRecord::readFileIDs_),
         attribute("tickedItems", &ReviewRecord::tickedItems_),
         attribute("carriedFromOid", &ReviewRecord::carriedFromOid_),
         attribute("completedAt", &ReviewRecord::completedAt_),
         attribute("priorReadFileIDs", &ReviewRecord::priorReadFileIDs_),
         attribute("notesData", &ReviewRecord::notesData_)},
        {toOne("project", &ReviewRecord::project_, "Project", "reviews")});
    return description;
}

const QSet<QString>& ReviewRecord::localColumns() const
{
    // The files read before the head moved, kept on this computer only.
    static const QSet<QString> local{QStringLiteral("priorReadFileIDs")};
    return local;
}
