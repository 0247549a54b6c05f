#pragma once

#include "cloud/batch.h"
#include "platform/store/store_error.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <expected>
#include <optional>

class ModelContext;

// The whole bench of one computer as one JSON file: the wire rows of every
// synced table inside a small document that names its format and version.
// Importing merges it into a bench: what the bench lacks is added, what it has
// is replaced only by a strictly newer copy, and what was deleted here or in
// the account comes back under a new id. The file never deletes: deletion rows
// in it are left out, so a file from anywhere cannot empty a bench.
//
// A file is read whole and checked whole before anything touches the store,
// so a file that is cut short, from a newer version, or built to hurt (wrong
// types, huge texts, an id listed twice) is refused with the store unchanged.
namespace BenchFile {

inline constexpr auto format = "tavrin-bench";
inline constexpr qint64 version = 1;
// A file larger than this is refused before it is read.
inline constexpr qint64 largestFile = qint64(512) * 1024 * 1024;
// No text in a bench comes near this; a longer one is refused.
inline constexpr qsizetype longestText = 1024 * 1024;

struct Problem {
    enum class Kind {
        notABench,    // not JSON, not this format, or rows that do not read
        newerVersion, // written by a newer Tavrin
        tooLarge,     // a file or a text past its limit
        repeatedId,   // one row id listed twice in a table
        notSaved,     // the store refused the rows
    };
    Kind kind = Kind::notABench;
    // What exactly is wrong, in words, or empty.
    QString detail;

    // A full sentence for the user, or two.
    QString message() const;
    friend bool operator==(const Problem&, const Problem&) = default;
};

struct Document {
    qint64 version = BenchFile::version;
    QDateTime exportedAt;
    CloudRows::Batch bench;
};

// The file's bytes for the rows of a bench (CloudStore::allRows), exported at
// `exportedAt`: pretty, keys sorted, slashes plain, dates to the millisecond.
// Touches no store, so it may run on the pool.
QByteArray encode(const CloudRows::Batch& bench, const QDateTime& exportedAt);

// The document in `bytes`, checked whole. Touches no store.
std::expected<Document, Problem> decode(const QByteArray& bytes);

// What the account of the bench an import goes into holds, as far as the
// import could ask it.
struct AccountRecords {
    // The records its deletion log names.
    QSet<QUuid> deleted;
    // Every record it holds, the deleted ones among them; none for a bench
    // that belongs to no account yet.
    std::optional<QSet<QUuid>> held;

    // What `account`, read whole, holds.
    static AccountRecords of(const CloudRows::Batch& account);
};

// The document's rows as an import applies them, with no deletion rows.
// Under a fresh id that its references follow goes every row whose id was
// deleted here (a deletion record in the store) or in the account, and,
// for a bench of an account, every row whose id neither the bench nor the
// account holds: a file from another account's bench holds that account's
// ids, which this account's rows may not take.
CloudRows::Batch rowsToApply(const Document& document, ModelContext& context, const AccountRecords& account);

// Applies the document's rows to apply (rowsToApply) at `now` and saves
// without stamping, so every record keeps the file's time and nothing counts
// as a deletion. Gives how many records were added or replaced. A save that
// fails takes every change back, so the store is as it was.
std::expected<qint64, Problem> bringIn(const Document& document, ModelContext& context, const AccountRecords& account,
                                       const QDateTime& now);

// "Tavrin Bench 2025-03-01.json".
QString proposedName(const QDate& today);

} // namespace BenchFile
