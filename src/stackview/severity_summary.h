#pragma once

#include "model/project_rollup.h"
#include "ui/kit_widget.h"

#include <QColor>
#include <QList>
#include <QString>

// One line of how a project's packages stand: "Everything current", how many
// are being checked, or the counts of what is ready, blocked, still to check,
// skipped and being checked, each a figure and its words.
class SeveritySummary : public KitWidget {
    Q_OBJECT
public:
    // Whether the project has a repository the account reads: its unjudged
    // packages are "to check" rather than merely "behind".
    enum class RepoBacked { no, yes };
    enum class Form { everythingCurrent, checking, counts };

    struct Item {
        QString figure;
        QColor figureColour;
        QString words;
        QColor wordsColour;
        friend bool operator==(const Item&, const Item&) = default;
    };

    struct Content {
        Form form;
        // Empty for everything current.
        QList<Item> items;
        friend bool operator==(const Content&, const Content&) = default;
    };

    // What the line shows, with the words in `ink` where they are not tinted.
    static Content content(const ProjectRollup& rollup, RepoBacked repoBacked, QColor ink);

    // `ink` colours the words that are not tinted: the ink of the ground the
    // line sits on.
    SeveritySummary(const ProjectRollup& rollup, RepoBacked repoBacked, QColor ink, QWidget* parent = nullptr);

private:
    void build();

    ProjectRollup m_rollup;
    RepoBacked m_repoBacked;
    QColor m_ink;
};
