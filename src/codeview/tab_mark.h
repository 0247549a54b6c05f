#pragma once

#include "ui/look.h"

#include <QColor>
#include <QString>

#include <optional>

class CodeWorkspace;
class OpenFile;

// The dot a tab shows when its file needs a look, with what it says: a change
// made on disk under unsaved edits first, then the file's issues, then, on a
// tab not in front, a change not seen yet.
struct TabMark {
    enum class Kind { outsideChange, errors, warnings, unseen };
    // Whether the tab is the one in front, whose file is being looked at.
    enum class Place { front, behind };

    Kind kind = Kind::unseen;
    QString toolTip;

    static std::optional<TabMark> of(const CodeWorkspace& workspace, const OpenFile& tab, Place place);
    QColor colour(const Look& look) const;

    friend bool operator==(const TabMark&, const TabMark&) = default;
};
