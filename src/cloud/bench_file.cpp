/*
 * Writes a bench as a JSON document, checks such a document, and merges its rows into a store.
 * Decoding goes from cheap, general checks to the rows themselves and touches no store. Importing
 * then settles which row ids must be renewed, applies the rows to the context and saves, or rolls
 * the context back. What the account holds is handed in as AccountRecords, because it affects
 * which ids may be kept.
 */
#include "cloud/bench_file.h"

#include "cloud/holds_row.h"
#include "cloud/pulled_apply.h"
#include "model/tombstone.h"
#include "platform/iso_date.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/store/model_context.h"
#include "platform/uuid_text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Problem = BenchFile::Problem;

// The result converts to any std::expected whose error is a Problem, so decode and bringIn share
// it.
std::unexpected<Problem> refused(Problem::Kind kind, QString detail = {})
{
    return std::unexpected(Problem{kind, std::move(detail)});
}

// The first text of the value, key or element, longer than the limit.
bool holdsOverlongText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        // The size counts UTF-16 units, not bytes, and the limit itself passes: 1048576 units are
        // accepted, 1048577 are not.
        return value.toString().size() > BenchFile::longestText;
    case QJsonValue::Array:
        for (const QJsonValue& item : value.toArray())
            if (holdsOverlongText(item))
                return true;
        return false;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // Keys are measured as well as values, including keys that no row would read.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it.key().size() > BenchFile::longestText || holdsOverlongText(it.value()))
                return true;
        return false;
    }
    case QJsonValue::Null:
    case QJsonValue::Bool:
    case QJsonValue::Double:
    case QJsonValue::Undefined:
        return false;
    }
    return false;
}

// The id listed twice in one table, if any.
template <typename Row> std::optional<QUuid> repeatedId(const QList<Row>& rows)
{
    // Ids listed as A, B, B, A give B, the first one met for the second time.
    QSet<QUuid> seen;
    seen.reserve(rows.size());
    for (const Row& row : rows) {
        if (seen.contains(row.id))
            return row.id;
        seen.insert(row.id);
    }
    return std::nullopt;
}

// Ids are compared within one table only, so the same id in two tables passes. Tombstones are not
// looked at; rowsToApply drops them.
std::optional<Problem> anyRepeatedId(const CloudRows::Batch& batch)
{
    std::optional<Problem> found;
    auto check = [&found](const auto& rows) {
        // The first repeat found is the one reported, and the later tables are then skipped.
        if (found)
            return;
        using Row = typename std::decay_t<decltype(rows)>::value_type;
        if (const std::optional<QUuid> id = repeatedId(rows))
            found = Problem{Problem::Kind::repeatedId,
                            u"The %1 table lists %2 twice."_s.arg(QLatin1StringView(Row::table), uuidText(*id))};
    };
    check(batch.categories);
    check(batch.projects);
    check(batch.tasks);
    check(batch.remotes);
    check(batch.reviews);
    check(batch.plannedDays);
    check(batch.timeEntries);
    check(batch.timeSessions);
    return found;
}

} // namespace

QString BenchFile::Problem::message() const
{
    const auto sentence = [this] {
        switch (kind) {
        case Kind::notABench:
            return u"That file is not a Tavrin bench export."_s;
        case Kind::newerVersion:
            return u"That bench file was written by a newer version of Tavrin; update Tavrin to import it."_s;
        case Kind::tooLarge:
            return u"That file is too large for a bench export."_s;
        case Kind::repeatedId:
            return u"That bench file lists one record twice, so it was not imported."_s;
        case Kind::notSaved:
            return u"The bench could not be saved, so nothing was imported."_s;
        }
        // Reached only for a value outside the enumerators above.
        return QString();
    }();
    return detail.isEmpty() ? sentence : sentence + u' ' + detail;
}

QByteArray BenchFile::encode(const CloudRows::Batch& bench, const QDateTime& exportedAt)
{
    // decode looks up these four keys by the same names, so the two must change together.
    const QJsonObject document{{"format"_L1, QLatin1StringView(format)},
                               {"version"_L1, version},
                               {"exportedAt"_L1, isoMillis(exportedAt)},
                               {"bench"_L1, bench.toJson()}};
    // Rows hold no number that JSON cannot write, so the writer cannot refuse.
    return JsonWriter::write(document, {.layout = JsonWriter::Layout::Pretty, .slashes = JsonWriter::Slashes::Plain})
        .value_or(QByteArray());
}

// The order of the checks decides what the user is told. Format and version come before the rows,
// so a file from a newer version is reported as newer even when its rows would not read here.
std::expected<BenchFile::Document, BenchFile::Problem> BenchFile::decode(const QByteArray& bytes)
{
    // Checked ahead of the reader, whose refusals are all reported as notABench, so that a file
    // past the limit is told apart as tooLarge.
    if (bytes.size() > largestFile)
        return refused(Problem::Kind::tooLarge);
    const auto json = JsonReader::object(bytes, largestFile);
    if (!json)
        return refused(Problem::Kind::notABench, u"It is %1."_s.arg(json.error().message()));
    const QJsonObject& top = *json;
    // Compared as JSON values, so an absent key or a value that is not text differs and is refused
    // too.
    if (top.value("format"_L1) != QJsonValue(QLatin1StringView(format)))
        return refused(Problem::Kind::notABench);
    const QJsonValue versionValue = top.value("version"_L1);
    // A value that is not a number becomes -1. With version at 1, a file's 1 passes, 1.5 and 0 are
    // refused as not a whole number, and 2 goes on to be refused as newer.
    const double versionNumber = versionValue.toDouble(-1);
    // Compared as a double: a file may name a number no qint64 holds.
    if (!versionValue.isDouble() || versionNumber != std::trunc(versionNumber) || versionNumber < 1)
        return refused(Problem::Kind::notABench, u"Its version is not a whole number."_s);
    if (versionNumber > version)
        return refused(Problem::Kind::newerVersion, u"It is of version %1; this Tavrin reads version %2."_s
                                                        .arg(QString::number(versionNumber, 'g', 16))
                                                        .arg(version));
    const std::optional<QDateTime> exportedAt = parseInternetDate(top.value("exportedAt"_L1).toString());
    if (!exportedAt)
        return refused(Problem::Kind::notABench, u"It does not say when it was exported."_s);
    // Runs before any row is built from the texts. An absent bench holds no text and passes here;
    // Batch::read then refuses it for not being an object.
    if (holdsOverlongText(top.value("bench"_L1)))
        return refused(Problem::Kind::tooLarge, u"It holds a text longer than any bench keeps."_s);
    auto bench = CloudRows::Batch::read(top.value("bench"_L1));
    if (!bench)
        return refused(Problem::Kind::notABench, bench.error().message());
    if (std::optional<Problem> repeated = anyRepeatedId(*bench))
        return std::unexpected(*repeated);
    // The cast is exact: by now the number is whole and lies between 1 and version.
    return Document{.version = qint64(versionNumber), .exportedAt = *exportedAt, .bench = std::move(*bench)};
}

BenchFile::AccountRecords BenchFile::AccountRecords::of(const CloudRows::Batch& account)
{
    // The held set is present even for an account with no rows. Empty means that the account holds
    // nothing, so ids are still checked against it; absent means that there is no account, and
    // rowsToApply skips that check.
    AccountRecords records{.deleted = {}, .held = QSet<QUuid>{}};
    for (const CloudRows::TombstoneRow& row : account.tombstones)
        records.deleted.insert(row.record_id);
    account.forEachRecordTable([&records](const auto& rows) {
        for (const auto& row : rows)
            records.held->insert(row.id);
    });
    *records.held += records.deleted;
    return records;
}

// Collects the ids that may not be kept in one set and renews them together, so that references
// between the rows still match.
CloudRows::Batch BenchFile::rowsToApply(const Document& document, ModelContext& context, const AccountRecords& account)
{
    QSet<QUuid> reserved = account.deleted;
    for (const Tombstone* tombstone : context.fetch<Tombstone>().value_or(QList<Tombstone*>{}))
        reserved.insert(tombstone->recordID());
    if (account.held)
        document.bench.forEachRecordTable([&](const auto& rows) {
            using Row = typename std::decay_t<decltype(rows)>::value_type;
            const QString table = QString::fromLatin1(Row::table);
            // An id is kept when the account or this bench holds it. If the account holds A, the
            // bench B, and the file lists A, B and C, only C is reserved here. A lookup that fails
            // counts as not held, so its row takes a fresh id. The account is asked first, which
            // spares a store lookup for the ids it holds.
            for (const auto& row : rows)
                if (!account.held->contains(row.id) && !CloudStore::holdsRow(context, table, row.id).value_or(false))
                    reserved.insert(row.id);
        });
    CloudRows::Batch rows = document.bench.reassigningIDs(reserved);
    // Renewing copies the tombstones unchanged, so they have to go before the rows reach apply.
    rows.tombstones.clear();
    return rows;
}

std::expected<qint64, BenchFile::Problem> BenchFile::bringIn(const Document& document, ModelContext& context,
                                                             const AccountRecords& account, const QDateTime& now)
{
    // apply changes the objects in the context, and the save below makes that last. The context
    // should hold no other unsaved changes, as the save would store them too and a rollback would
    // drop them.
    const CloudStore::Applied applied = CloudStore::apply(rowsToApply(document, context, account), context, now);
    if (auto saved = context.save(); !saved) {
        (void)context.rollback();
        // The error reported is the one from the save; the result of the rollback is discarded.
        return refused(Problem::Kind::notSaved, saved.error().message());
    }
    return applied.applied;
}

// Year first, with month and day padded to two digits, makes the names sort by date. An invalid
// date leaves that part of the name empty.
QString BenchFile::proposedName(const QDate& today)
{
    return u"Tavrin Bench %1.json"_s.arg(today.toString(u"yyyy-MM-dd"_s));
}
