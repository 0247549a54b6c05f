/*
 * Brings time entries and their sessions from a JSON export into the store. The whole file is
 * decoded first, so one bad record refuses the import before the store is touched. Entries then go
 * to stored projects with a matching name, sessions follow the entries created here, entries left
 * without sessions are dropped, and a single save ends the run. Projects are matched but never
 * created; the names of those not found are reported in the summary.
 */
#include "time/tavrin_import.h"

#include "model/bench_save.h"
#include "model/project.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/json_reader.h"
#include "platform/store/model_context.h"
#include "platform/user_file_reader.h"
#include "platform/uuid_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace TavrinImport {
namespace {

// Far beyond any export of the time tracker, and little enough to hold in
// memory twice while it is parsed.
constexpr qint64 importLimit = 64 * 1024 * 1024;

// The three record types hold what the file says, before anything is matched with the store. Their
// ids link them: a session names its entry, an entry its project.
struct FileProject {
    QUuid id;
    QString name;
};

struct FileEntry {
    QUuid id;
    QUuid projectID;
    QString note;
};

struct FileSession {
    QUuid id;
    QUuid entryID;
    QDateTime start;
    // Empty when the file gives no end; run leaves such a session out.
    std::optional<QDateTime> end;
};

struct ImportFile {
    QList<FileProject> projects;
    QList<FileEntry> entries;
    QList<FileSession> sessions;
};

// Reads one record's fields, remembering the first that is missing or wrong.
class RecordReader {
public:
    // The key and index name the place in messages: the third item of "entries" is "entries[2]". A
    // value that isn't an object is read as an empty one, so the field reads that follow find
    // nothing, but the complaint made here is the one that stays.
    RecordReader(const QJsonValue& value, QString key, qsizetype index)
        : m_object(value.toObject()), m_where(QStringLiteral("%1[%2]").arg(key).arg(index))
    {
        if (!value.isObject())
            fail(QStringLiteral("%1 is not an object").arg(m_where));
    }

    // Gives a null id on failure so that the caller can finish building the record; readList
    // throws that record away.
    QUuid uuid(const QString& field)
    {
        const QJsonValue value = m_object.value(field);
        const std::optional<QUuid> id = value.isString() ? parseUuid(value.toString()) : std::nullopt;
        if (!id)
            fail(QStringLiteral("%1.%2 is not an id").arg(m_where, field));
        return id.value_or(QUuid());
    }

    QString text(const QString& field)
    {
        const QJsonValue value = m_object.value(field);
        if (!value.isString())
            fail(QStringLiteral("%1.%2 is not a text").arg(m_where, field));
        return value.toString();
    }

    // Missing and null both mean no text. Any other value that isn't a string is a failure, not an
    // absence.
    std::optional<QString> optionalText(const QString& field)
    {
        const QJsonValue value = m_object.value(field);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return text(field);
    }

    QDateTime date(const QString& field) { return readDate(field, text(field)); }

    std::optional<QDateTime> optionalDate(const QString& field)
    {
        const std::optional<QString> written = optionalText(field);
        if (!written)
            return std::nullopt;
        return readDate(field, *written);
    }

    // A value that reads but does not make sense with the record's others.
    void refuse(const QString& field, const QString& why) { fail(QStringLiteral("%1.%2 %3").arg(m_where, field, why)); }

    const std::optional<QString>& failure() const { return m_failure; }

private:
    // Internet date-times with a zone and whole seconds only.
    QDateTime readDate(const QString& field, const QString& written)
    {
        // The pattern must match the whole text, so "2024-05-01T09:30:00.5Z" is refused for its
        // fraction. Month 13 fits the pattern but then fails as an invalid date.
        // "2024-05-01T09:30:00+02:00" passes and comes back as 07:30 UTC.
        static const QRegularExpression form(QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(Z|[+-][0-9]{2}:[0-9]{2})")));
        const QDateTime date =
            form.match(written).hasMatch() ? QDateTime::fromString(written, Qt::ISODate) : QDateTime();
        if (!date.isValid())
            fail(QStringLiteral("%1.%2 is not a date with whole seconds and a zone: %3").arg(m_where, field, written));
        return date.toUTC();
    }

    void fail(const QString& why)
    {
        // Later failures often follow from the first: a missing date fails as a text and then
        // again as a date.
        if (!m_failure)
            m_failure = why;
    }

    QJsonObject m_object;
    QString m_where;
    std::optional<QString> m_failure;
};

// Reads one list of the file, stopping at the first bad record. A missing or null list counts as
// empty, while any other value that isn't a list is an error. Callers must spell out Record, since
// it can't be deduced from a lambda.
template <class Record>
std::expected<QList<Record>, Error> readList(const QJsonObject& file, const QString& key,
                                             const std::function<Record(RecordReader&)>& read)
{
    const QJsonValue value = file.value(key);
    if (value.isUndefined() || value.isNull())
        return QList<Record>{};
    if (!value.isArray())
        return std::unexpected(Error(QStringLiteral("\"%1\" is not a list").arg(key)));
    QList<Record> records;
    const QJsonArray array = value.toArray();
    records.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        RecordReader reader(array.at(index), key, index);
        Record record = read(reader);
        // The record is complete in form even when a field failed, so the failure has to be looked
        // at before it is appended.
        if (reader.failure())
            return std::unexpected(Error(*reader.failure()));
        records.append(std::move(record));
    }
    return records;
}

std::expected<ImportFile, Error> decode(const QByteArray& bytes)
{
    const auto read = JsonReader::object(bytes);
    if (!read)
        return std::unexpected(Error(QStringLiteral("the file is ") + read.error().message()));
    const QJsonObject& file = *read;

    auto projects = readList<FileProject>(file, QStringLiteral("projects"), [](RecordReader& r) {
        // Braced initializers run from left to right, so the failure reported is that of the first
        // bad field in this order.
        return FileProject{.id = r.uuid(QStringLiteral("id")), .name = r.text(QStringLiteral("name"))};
    });
    if (!projects)
        return std::unexpected(projects.error());
    auto entries = readList<FileEntry>(file, QStringLiteral("entries"), [](RecordReader& r) {
        return FileEntry{.id = r.uuid(QStringLiteral("id")),
                         .projectID = r.uuid(QStringLiteral("projectID")),
                         .note = r.optionalText(QStringLiteral("note")).value_or(QString())};
    });
    if (!entries)
        return std::unexpected(entries.error());
    auto sessions = readList<FileSession>(file, QStringLiteral("sessions"), [](RecordReader& r) {
        FileSession session{.id = r.uuid(QStringLiteral("id")),
                            .entryID = r.uuid(QStringLiteral("entryID")),
                            .start = r.date(QStringLiteral("start")),
                            .end = r.optionalDate(QStringLiteral("end"))};
        // An end equal to the start is accepted.
        if (session.end && *session.end < session.start)
            r.refuse(QStringLiteral("end"), QStringLiteral("is before its start"));
        return session;
    });
    if (!sessions)
        return std::unexpected(sessions.error());
    return ImportFile{*std::move(projects), *std::move(entries), *std::move(sessions)};
}

// The ids of all stored objects of one type. run collects them before it inserts anything, so they
// tell earlier data from what the import itself adds.
template <class T> std::expected<QSet<QUuid>, Error> storedIDs(const ModelContext& context)
{
    auto stored = context.fetch<T>();
    if (!stored)
        return std::unexpected(Error(stored.error().message()));
    QSet<QUuid> ids;
    ids.reserve(stored->size());
    for (const T* object : *stored)
        ids.insert(object->id());
    return ids;
}

} // namespace

std::expected<Counts, Error> run(const QByteArray& bytes, ModelContext& context, const QDateTime& now)
{
    const auto file = decode(bytes);
    if (!file)
        return std::unexpected(file.error());

    auto projects = context.fetch<Project>();
    if (!projects)
        return std::unexpected(Error(projects.error().message()));
    QHash<QString, Project*> byName;
    for (Project* project : *projects) {
        const QString key = normalizedName(project->name());
        // When two stored names share a key, as "My App" and "my-app" do, the first one fetched
        // gets the entries.
        if (!byName.contains(key))
            byName.insert(key, project);
    }
    const auto entryIDs = storedIDs<TimeEntry>(context);
    if (!entryIDs)
        return std::unexpected(entryIDs.error());
    const auto sessionIDs = storedIDs<TimeSession>(context);
    if (!sessionIDs)
        return std::unexpected(sessionIDs.error());

    Counts counts;
    QHash<QUuid, TimeEntry*> created;
    QList<TimeEntry*> createdInOrder;
    for (const FileEntry& fileEntry : file->entries) {
        const auto fileProject = std::ranges::find(file->projects, fileEntry.projectID, &FileProject::id);
        // An entry whose project isn't in the file has no name to match or report, so it is passed
        // over uncounted.
        if (fileProject == file->projects.end())
            continue;
        Project* project = byName.value(normalizedName(fileProject->name));
        if (!project) {
            if (!counts.skipped.contains(fileProject->name))
                counts.skipped.append(fileProject->name);
            continue;
        }
        // A stored entry isn't put into created, so its sessions in the file are passed over too.
        // Importing the same file again therefore leaves stored entries as they are.
        if (entryIDs->contains(fileEntry.id)) {
            ++counts.already;
            continue;
        }
        // A second record with an id this import already used would give two
        // entries one id; the first one stands.
        if (created.contains(fileEntry.id))
            continue;
        auto entry = ModelObject::make<TimeEntry>(project, fileEntry.note, now);
        entry->setId(fileEntry.id);
        created.insert(fileEntry.id, context.insert(entry));
        // The hash finds an entry by its id for the sessions; the list keeps the file's order for
        // the passes below.
        createdInOrder.append(entry.get());
        ++counts.entries;
    }
    QSet<QUuid> createdSessions;
    for (const FileSession& fileSession : file->sessions) {
        TimeEntry* entry = created.value(fileSession.entryID);
        // Only finished sessions of entries created in this run are taken. An id that is already
        // stored or was used earlier in the file is passed over.
        if (!fileSession.end || !entry || sessionIDs->contains(fileSession.id) ||
            createdSessions.contains(fileSession.id))
            continue;
        createdSessions.insert(fileSession.id);
        auto session = ModelObject::make<TimeSession>(fileSession.start, fileSession.end);
        session->setId(fileSession.id);
        session->setEntry(entry);
        context.insert(session);
    }
    for (TimeEntry* entry : createdInOrder) {
        // Happens when the file has no usable session for the entry, for example only one without
        // an end. The count goes down again so the summary names only entries that stay.
        if (entry->liveSessions().isEmpty()) {
            context.remove(entry);
            --counts.entries;
        }
    }
    // All or nothing: what a failed save leaves unsaved is taken out again,
    // so no later save brings in an import that was reported as failed.
    if (auto saved = saveBench(context, now); !saved) {
        // The list still holds the entries removed above for lack of sessions, hence the check
        // before removing.
        for (TimeEntry* entry : createdInOrder)
            if (!entry->isDeleted())
                context.remove(entry);
        return std::unexpected(Error(saved.error().message()));
    }
    return counts;
}

QString summary(const Counts& counts)
{
    // Skipped projects alone don't change this sentence; their names are shown only beside entries
    // brought or already here.
    if (counts.entries < 1 && counts.already < 1)
        return QStringLiteral("Nothing to bring across.");
    // One new entry, two stored ones and a skipped "Atlas" give "Brought 1 entry · 2 already here
    // · skipped Atlas."
    QStringList parts{
        QStringLiteral("Brought %1 %2").arg(counts.entries).arg(counts.entries == 1 ? u"entry" : u"entries")};
    if (counts.already > 0)
        parts.append(QStringLiteral("%1 already here").arg(counts.already));
    if (!counts.skipped.isEmpty())
        parts.append(QStringLiteral("skipped ") + counts.skipped.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral(" \u00B7 ")) + u'.';
}

// The key by which project names are compared: lower case, letters and numbers only, so "My App 2"
// becomes "myapp2". A name with neither letters nor numbers gives an empty key.
QString normalizedName(const QString& name)
{
    // Composing comes first because a separate accent isn't a letter and would be dropped below,
    // turning a decomposed "é" into "e".
    const QString lowered = name.normalized(QString::NormalizationForm_C).toLower();
    QString key;
    key.reserve(lowered.size());
    // Going by whole code points keeps letters outside the basic plane in one piece; half of a
    // surrogate pair wouldn't count as a letter.
    for (const char32_t c : lowered.toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            key.append(QString::fromUcs4(&c, 1));
    }
    // Dropping characters can bring together two that compose, so the key is composed once more.
    return key.normalized(QString::NormalizationForm_C);
}

// Failures of reading, decoding and storing all come back as one sentence with the same opening;
// success gives the summary.
std::expected<QString, QString> importFile(const QString& path, ModelContext& context)
{
    const auto bytes = UserFileReader::read(path, importLimit);
    if (!bytes)
        return std::unexpected(QStringLiteral("Could not read that file \u2014 ") + bytes.error().description());
    const auto counts = run(*bytes, context);
    if (!counts)
        return std::unexpected(QStringLiteral("Could not read that file \u2014 ") + counts.error().description());
    return summary(*counts);
}

} // namespace TavrinImport
