#pragma once

#include <QString>
#include <QStringView>

// Merges two edited versions of one base text line by line: the user's text
// ("ours") and the text an agent wrote ("theirs"). Where both changed the same
// lines differently, both versions go into the text between conflict marker
// lines. Pure: no state, no failures.
namespace ThreeWayMerge {

struct Result {
    QString text;
    qint64 conflicts = 0;

    friend bool operator==(const Result&, const Result&) = default;
};

// The marker line after their side names them: "The agent's changes" unless
// they are someone else's.
Result merge(const QString& base, const QString& ours, const QString& theirs,
             QStringView theirLabel = u"The agent's changes");

} // namespace ThreeWayMerge
