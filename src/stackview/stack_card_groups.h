#pragma once

#include "stack/upgrade_split.h"
#include "stackview/command_block.h"
#include "ui/kit_widget.h"

#include <optional>

// A project card's packages by verdict: the npm batch ready to run together
// with the ready packages of other registries on their own lines, what is
// ready one at a time, blocked, needs a manual check or is merely
// behind. Each group lists its first few packages (twelve when the card stands
// alone) and says how many more the project holds; a group with nothing in it
// is left out.
class StackCardGroups : public KitWidget {
    Q_OBJECT
public:
    enum class Reach { grid, single };
    // The ready groups show a row more than the others on the grid.
    enum class Group { ready, other };

    StackCardGroups(const UpgradeSplit& split, const std::optional<QString>& repo, Reach reach,
                    CommandBlock::OpenInTerminal openInTerminal, QWidget* parent = nullptr);

    // How many rows a group of each kind shows.
    static int rowLimit(Reach reach, Group group);
    // "Move react to 18.2.0 first, then react-dom." or "…, then 3 more."
    static QString prerequisite(const CardPackage& card);
    // Whether any group is shown.
    bool isEmpty() const { return m_empty; }

private:
    bool m_empty = true;
};
