#pragma once

#include "code/search/search_row.h"

#include <QList>
#include <QSet>

// What the arrow keys and Return do in the search's result list: Up and Down
// move between rows, Return opens a match or folds its file's heading, Left
// folds an open heading (from a match, it first goes to that match's
// heading) and Right unfolds a folded one.
namespace SearchRowKeys {

enum class Key { up, down, left, right, enter };

struct Step {
    enum class Act { none, move, open, toggleFolded };

    Act act = Act::none;
    // The row moved to, or the row opened or folded.
    qsizetype row = -1;

    friend bool operator==(const Step&, const Step&) = default;
};

// The step a key takes from `current` (-1 for none yet).
Step step(const QList<SearchRow>& rows, const QSet<QString>& folded, qsizetype current, Key key);

// The row that shows the same heading or match as `id` among new rows; else
// the nearest row to `before`, or -1 when there are none.
qsizetype kept(const QList<SearchRow>& rows, const std::optional<SearchRow::ID>& id, qsizetype before);

} // namespace SearchRowKeys
