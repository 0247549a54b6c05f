#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Which side of a merge conflict to keep.
enum class ConflictChoice { current, incoming, both };

// One merge-conflict region of a text by the 0-based lines of its markers:
// "<<<<<<< label", the current side, optionally "||||||| label" and the common
// ancestor's lines (diff3's style), "=======", the incoming side and
// ">>>>>>> label". Lines are cut at line feeds; a line feed right after a
// carriage return does not cut.
struct ConflictRegion {
    qsizetype start = 0;
    std::optional<qsizetype> ancestorMarker;
    qsizetype separator = 0;
    qsizetype end = 0;
    QString currentLabel;
    QString incomingLabel;

    friend bool operator==(const ConflictRegion&, const ConflictRegion&) = default;

    // The closed regions of a text in order. A start marker met inside an open
    // region starts over from there; a region without its separator or end
    // marker is not one.
    static QList<ConflictRegion> find(QStringView text);
    // The text with `region`, one `find` gave for this text, replaced by the
    // chosen side or both sides, current first; the ancestor's lines never
    // stay. A region past the text's end leaves it as it is.
    static QString resolve(QStringView text, const ConflictRegion& region, ConflictChoice choice);
};
