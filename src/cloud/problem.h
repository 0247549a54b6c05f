#pragma once

#include <QString>

#include <optional>

namespace CloudStore {

// A sync failure the user has to act on before syncing works again; its text
// says what to do.
struct Problem {
    enum class Kind {
        // The account's database lacks a table or column this build needs;
        // `missing` names it when the refusal did.
        needsMigration,
        // A sync trigger of the database refuses every write to `table`.
        brokenTrigger,
        // The bench was synced as another account than the signed-in one.
        anotherAccount,
        // The account would not take `refused` records, the first the one
        // `record` of `table`; everything else was sent.
        refusedRecords,
    };

    Kind kind = Kind::needsMigration;
    std::optional<QString> missing;
    QString table;
    QString record;
    qsizetype refused = 0;

    static Problem needsMigration(std::optional<QString> missing = std::nullopt)
    {
        return Problem{.kind = Kind::needsMigration, .missing = std::move(missing), .table = {}};
    }
    static Problem brokenTrigger(QString table)
    {
        return Problem{.kind = Kind::brokenTrigger, .missing = std::nullopt, .table = std::move(table)};
    }
    static Problem anotherAccount() { return Problem{.kind = Kind::anotherAccount, .missing = std::nullopt, .table = {}}; }
    static Problem refusedRecords(QString table, QString record, qsizetype refused)
    {
        return Problem{.kind = Kind::refusedRecords,
                       .missing = std::nullopt,
                       .table = std::move(table),
                       .record = std::move(record),
                       .refused = refused};
    }

    QString errorDescription() const;
    friend bool operator==(const Problem&, const Problem&) = default;
};

} // namespace CloudStore
