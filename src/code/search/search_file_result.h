#pragma once

#include "code/search/search_match.h"

#include <QList>
#include <QString>

// The matches a search found in one file.
struct SearchFileResult {
    // Relative to the checkout folder, components joined by "/".
    QString path;
    // By line, then by place in the line; never empty in a delivered result.
    QList<SearchMatch> matches;

    friend bool operator==(const SearchFileResult&, const SearchFileResult&) = default;
};
