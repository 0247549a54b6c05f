#pragma once

#include "code/search/search_file_result.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One row of the search's result list: a file's heading, or one of its
// matches.
struct SearchRow {
    enum class Kind { file, match };

    // What keeps a row apart from the others across updates: its file's path
    // and, for a match, "line:location", which stays while the match starts
    // at the same place even when its preview or length changes.
    struct ID {
        QString path;
        std::optional<QString> match;

        friend bool operator==(const ID&, const ID&) = default;
    };

    Kind kind = Kind::file;
    SearchFileResult result;
    // Set for a match row.
    std::optional<SearchMatch> match;

    ID id() const;

    // Each result's heading followed by its matches, unless its path is
    // folded; in the given order.
    static QList<SearchRow> rows(const QList<SearchFileResult>& results, const QSet<QString>& folded);

    friend bool operator==(const SearchRow&, const SearchRow&) = default;
};

size_t qHash(const SearchRow::ID& id, size_t seed = 0);
