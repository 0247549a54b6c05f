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
    : m_pullRequestNodeID(std::move(pullRequestNodeID)), m_headRefOid(std::move(headRefOid))
{}

QList<GateNote> ReviewRecord::notes() const
{
    if (!m_notesData)
        return {};
    const std::optional<StoredNotes> stored = readStoredNotes(*m_notesData);
    return stored ? stored->notes : QList<GateNote>();
}

std::expected<void, ReviewRecord::NotesError> ReviewRecord::setNotes(const QList<GateNote>& notes, const QDateTime& now)
{
    QByteArrayList elements;
    for (const GateNote& note : notes)
        elements.append(note.toJson());
    // Empty bytes hold nothing that a write could destroy.
    if (m_notesData && !m_notesData->isEmpty()) {
        const std::optional<StoredNotes> stored = readStoredNotes(*m_notesData);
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
    if (m_headRefOid == headRefOid)
        return;
    if (!m_readFileIDs.isEmpty() || m_completedAt)
        setCarriedFromOid(m_headRefOid.isEmpty() ? std::nullopt : std::optional(m_headRefOid));
    setHeadRefOid(headRefOid);
    if (!m_readFileIDs.isEmpty())
        setPriorReadFileIDs(m_readFileIDs);
    setReadFileIDs({});
    assign(m_completedAt, std::nullopt);
    setUpdatedAt(now);
}

void ReviewRecord::carryForward(const QStringList& contentIDs, const QStringList& currentFileIDs, const QDateTime& now)
{
    QStringList carried;
    if (m_priorReadFileIDs)
        for (const QString& id : contentIDs)
            if (m_priorReadFileIDs->contains(id) && !m_readFileIDs.contains(id) && !carried.contains(id))
                carried.append(id);
    if (!carried.isEmpty()) {
        setReadFileIDs(m_readFileIDs + carried);
        if (!currentFileIDs.isEmpty() && readCount(currentFileIDs) >= currentFileIDs.size())
            setCompletedAt(now);
    }
    // Stamped at every carry, also when nothing came back, so the record's
    // time says when it last met the change's files.
    setUpdatedAt(now);
}

void ReviewRecord::markRead(const QString& fileID, const QStringList& currentFileIDs, const QDateTime& now)
{
    if (m_readFileIDs.contains(fileID))
        return;
    setReadFileIDs(m_readFileIDs + QStringList{fileID});
    if (readCount(currentFileIDs) >= currentFileIDs.size())
        setCompletedAt(now);
    setUpdatedAt(now);
}

qsizetype ReviewRecord::readCount(const QStringList& fileIDs) const
{
    const QSet<QString> read(m_readFileIDs.begin(), m_readFileIDs.end());
    return std::ranges::count_if(fileIDs, [&](const QString& id) { return read.contains(id); });
}

void ReviewRecord::toggleItem(const QString& key, const QDateTime& now)
{
    QStringList items = m_tickedItems;
    if (!items.removeOne(key))
        items.append(key);
    setTickedItems(std::move(items));
    setUpdatedAt(now);
}

void ReviewRecord::reset(const QDateTime& now)
{
    setReadFileIDs({});
    // Cleared in place, here and in moveToHead: g++ 12 takes an empty optional
    // moved through a setter for one it may read uninitialised.
    assign(m_priorReadFileIDs, std::nullopt);
    assign(m_carriedFromOid, std::nullopt);
    assign(m_completedAt, std::nullopt);
    setUpdatedAt(now);
}

bool ReviewRecord::isComplete(const QString& headRefOid, int changedFileCount) const
{
    if (m_headRefOid != headRefOid)
        return false;
    if (changedFileCount > 0)
        return m_readFileIDs.size() >= changedFileCount;
    return m_completedAt.has_value();
}

void ReviewRecord::setProject(Project* project)
{
    setAwaitedParentID(std::nullopt);
    relate(*this, &ReviewRecord::m_project, project, &Project::m_reviews);
}

const EntityDescription& ReviewRecord::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("ReviewRecord"), [] { return ModelObject::make<ReviewRecord>(LoadingTag{}); },
        {idAttribute(), awaitedParentAttribute(), updatedAtAttribute(),
         attribute("pullRequestNodeID", &ReviewRecord::m_pullRequestNodeID),
         attribute("headRefOid", &ReviewRecord::m_headRefOid), attribute("readFileIDs", &ReviewRecord::m_readFileIDs),
         attribute("tickedItems", &ReviewRecord::m_tickedItems),
         attribute("carriedFromOid", &ReviewRecord::m_carriedFromOid),
         attribute("completedAt", &ReviewRecord::m_completedAt),
         attribute("priorReadFileIDs", &ReviewRecord::m_priorReadFileIDs),
         attribute("notesData", &ReviewRecord::m_notesData)},
        {toOne("project", &ReviewRecord::m_project, "Project", "reviews")});
    return description;
}

const QSet<QString>& ReviewRecord::localColumns() const
{
    // The files read before the head moved, kept on this computer only.
    static const QSet<QString> local{QStringLiteral("priorReadFileIDs")};
    return local;
}
