#include "gate/gate_reading.h"

#include "model/project.h"
#include "model/review_record.h"
#include "platform/store/model_context.h"

#include <QSet>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

using namespace Qt::StringLiterals;

ReviewRecord& GateReading::findOrCreateRecord(ModelContext& context, Project& project, const GateSubject& subject)
{
    const QList<ReviewRecord*> records = project.liveReviews();
    const auto found = std::ranges::find(records, subject.nodeID, &ReviewRecord::pullRequestNodeID);
    if (found != records.end())
        return **found;
    ReviewRecord* record = context.insert(ModelObject::make<ReviewRecord>(subject.nodeID, subject.headRefOid));
    record->setProject(&project);
    return *record;
}

ReadRecord GateReading::readRecord(const ReviewRecord& record, const QList<GateFile>& files, const QString& reader,
                                   const QString& headRefOid)
{
    const QStringList readIDs = record.readFileIDs();
    const QSet<QString> read(readIDs.begin(), readIDs.end());
    const QStringList priorIDs = record.priorReadFileIDs().value_or(QStringList());
    const QSet<QString> prior(priorIDs.begin(), priorIDs.end());
    ReadRecord facts{.reader = reader, .oid = headRefOid, .total = files.size()};
    for (const GateFile& file : files) {
        if (!read.contains(file.id))
            continue;
        ++facts.read;
        if (file.namesContent && prior.contains(file.id))
            ++facts.carried;
    }
    if (const std::optional<QString> from = record.carriedFromOid())
        facts.carriedFrom = from->left(7);
    return facts;
}

std::optional<QString> GateReading::readSummary(const QList<GateNote>& notes, const GateSubject& subject)
{
    if (notes.isEmpty())
        return std::nullopt;
    QStringList items;
    for (const GateNote& note : notes)
        items.append(note.location() + u" \u2014 "_s + QString(note.text).replace(u'\n', u' '));
    return u"From my read of "_s + changeNumberText(subject.provider, subject.number) + u" in Tavrin: "_s +
           items.join(u"; "_s) + u'.';
}

QString GateReading::localReader()
{
    if (const passwd* entry = getpwuid(getuid())) {
        // The comment field's first part is the full name by convention.
        const QString fullName = QString::fromLocal8Bit(entry->pw_gecos).section(u',', 0, 0).trimmed();
        if (!fullName.isEmpty())
            return fullName;
        if (const QString login = QString::fromLocal8Bit(entry->pw_name); !login.isEmpty())
            return login;
    }
    return u"Someone on this computer"_s;
}
