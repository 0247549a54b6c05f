#pragma once

#include <QChar>
#include <QHashFunctions>
#include <QString>

#include <optional>

// One changed path of a checkout as git's status reports it.
struct GitChange {
    // What happened to the path. A conflict keeps git's two-letter code of the
    // unmerged entry ("UU", "AA", "DU", …) verbatim.
    struct Kind {
        enum class Case { modified, added, deleted, renamed, copied, typeChanged, untracked, conflict };

        Case value = Case::modified;
        // Only for `conflict`; empty otherwise.
        QString conflictCode;

        static Kind conflict(QString code) { return {Case::conflict, std::move(code)}; }
        // The kind for one side of a status code; nothing for a side git left
        // unchanged (a dot) or a letter that names no change.
        static std::optional<Kind> forLetter(QChar letter);

        friend bool operator==(const Kind&, const Kind&) = default;
    };

    // Relative to the checkout folder, exactly as git prints it with -z.
    QString path;
    // The path before a rename or copy; only for such entries.
    std::optional<QString> origin;
    Kind kind;

    friend bool operator==(const GitChange&, const GitChange&) = default;
};

inline size_t qHash(const GitChange& change, size_t seed = 0)
{
    return qHashMulti(seed, change.path, change.origin.value_or(QString()), int(change.kind.value),
                      change.kind.conflictCode);
}
