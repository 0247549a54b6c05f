/*
 * Lays out package groups as headings and tile grids, a batch of tiles at a time. showGroups()
 * stores the groups and filter, sets aside the tiles on show, starts an empty column and calls
 * more() for the first batch. Later batches come from more() again as scrolling nears the end.
 * m_nextGroup and m_nextPackage mark where the last batch stopped, and m_narrowed holds the
 * filtered group they point into, so the three must change together.
 */
#include "stackview/package_group_list.h"

#include "stackview/group_header.h"
#include "stackview/tile_grid.h"
#include "ui/quiet_button.h"

#include <QBoxLayout>
#include <QScrollBar>

PackageGroupList::PackageGroupList(AccountEnvironment environment, Actions actions, QWidget* parent)
    : QuietScroll(parent), m_environment(std::move(environment)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("packageGroups"));
    setThumbWidth(2.4);
    // Harmless before the first showGroups(): with no groups, more() returns without touching the
    // column, which is still null.
    onNearEnd(0.5, [this] { more(); });
}

QString PackageGroupList::countOf(const PackageGroup& group, PackageFilter filter)
{
    // Under the full filter a group of 20 with 3 behind reads "3 of 20", and with none behind
    // "20". Other filters give just the number of packages in the group passed in.
    if (filter == PackageFilter::all && group.behind >= 1)
        return QStringLiteral("%1 of %2").arg(group.behind).arg(group.packages.size());
    return QString::number(group.packages.size());
}

void PackageGroupList::showGroups(QList<PackageGroup> groups, PackageFilter filter, const QSet<QString>& collapsed,
                                  PackageTile::Editing editing)
{
    // Read before the content is replaced, then put back after the first batch; the scroll bar
    // limits it to its current range.
    const int offset = verticalScrollBar()->value();
    m_groups = std::move(groups);
    m_filter = filter;
    m_collapsed = collapsed;
    m_editing = editing;
    // What is still here was set aside last time and never taken back, so it can go before the
    // current tiles move in.
    qDeleteAll(m_spare);
    m_spare.clear();
    for (qsizetype i = 0; i < m_grids.size(); ++i) {
        for (QWidget* tile : m_grids.at(i)->tiles()) {
            auto* kept = static_cast<PackageTile*>(tile);
            kept->hide();
            // Moving the tile under the list takes it out of the old content, so it does not share
            // that widget's fate when the content is replaced.
            kept->setParent(this);
            m_spare.insert({m_gridGroups.at(i), kept->package().id}, kept);
        }
    }
    m_headers.clear();
    m_grids.clear();
    m_gridGroups.clear();
    m_nextGroup = 0;
    m_nextPackage = 0;
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 24);
    m_column->setSpacing(0);
    // The stretch stays the last item and keeps short lists at the top. more() counts on it when
    // working out where to insert.
    m_column->addStretch(1);
    setContent(m_content);
    more();
    verticalScrollBar()->setValue(offset);
}

QList<PackageTile*> PackageGroupList::tiles() const
{
    QList<PackageTile*> tiles;
    for (const TileGrid* grid : m_grids)
        for (QWidget* tile : grid->tiles())
            tiles.append(static_cast<PackageTile*>(tile));
    return tiles;
}

void PackageGroupList::more()
{
    int budget = tilesPerBatch;
    while (m_nextGroup < m_groups.size() && budget > 0) {
        // Zero means the group has not been started. A heading is made only with budget left, so
        // an open group gets at least one tile in the same pass and its heading is not made twice.
        if (m_nextPackage == 0) {
            const QList<PackageGroup> narrowed = PackageGroup::narrowed({m_groups.at(m_nextGroup)}, m_filter);
            if (narrowed.isEmpty()) {
                ++m_nextGroup;
                continue;
            }
            m_narrowed = narrowed.first();
        }
        const PackageGroup& group = m_narrowed;
        const bool folded = m_collapsed.contains(group.id);
        // The place just before the stretch. With only the stretch in the column, the heading goes
        // in at 0 and its frame at 1, and the next group starts at 2.
        const int at = m_column->count() - 1;
        if (m_nextPackage == 0) {
            auto* header = new GroupHeader(group, countOf(group, m_filter),
                                           folded ? GroupHeader::Fold::folded : GroupHeader::Fold::open, m_content);
            // Copied for the click handler, because `group` refers to m_narrowed, which is
            // overwritten when the next group is reached.
            const QString id = group.id;
            // Folding makes the list again, this heading included: it runs
            // once the click is over.
            connect(header, &KitButton::clicked, this, [this, id] { m_actions.toggleFold(id); },
                    Qt::QueuedConnection);
            if (QuietButton* adopt = header->putOnBench()) {
                const PackageGroup::Adoptable adoptable = *group.adoptable;
                connect(adopt, &KitButton::clicked, this, [this, adoptable] { m_actions.putOnBench(adoptable); });
            }
            m_column->insertWidget(at, header);
            m_headers.append(header);
            if (!folded) {
                auto* frame = new QWidget(m_content);
                auto* framing = new QVBoxLayout(frame);
                framing->setContentsMargins(30, 16, 30, 16);
                auto* grid = new TileGrid(frame);
                framing->addWidget(grid);
                m_column->insertWidget(at + 1, frame);
                m_grids.append(grid);
                m_gridGroups.append(group.id);
            }
        }
        // Folded groups use no budget, so a run of them gets all its headings in one call.
        if (folded) {
            ++m_nextGroup;
            m_nextPackage = 0;
            continue;
        }
        TileGrid* grid = m_grids.last();
        // With open groups of 5 and 10 packages, the first batch of 12 makes 5 and 7 tiles and
        // stops at place 7 of the second group; the next call makes the other 3 and moves on.
        for (; m_nextPackage < group.packages.size() && budget > 0; ++m_nextPackage, --budget) {
            const PackageSnapshot& package = group.packages.at(m_nextPackage);
            const QUuid id = package.id;
            // take() also removes the entry, so a tile in use is not deleted with the spares at
            // the next showing. A missing key gives null.
            PackageTile* tile = m_spare.take({group.id, id});
            // A tile is reused only if its package data is unchanged, and then just its editing
            // mode is updated. Otherwise the old tile, if there was one, is deleted and a new one
            // made.
            if (tile && tile->package() == package) {
                tile->setEditing(m_editing);
            } else {
                delete tile;
                tile = new PackageTile(package, m_editing, m_environment, m_actions.removed,
                                       [this, id] { m_actions.open(id); });
            }
            grid->addTile(tile);
        }
        if (m_nextPackage == group.packages.size()) {
            ++m_nextGroup;
            m_nextPackage = 0;
        }
    }
}

void PackageGroupList::scrollToGroup(const QString& groupID)
{
    // Looks through the headings made so far; an id that matches none of them leaves the position
    // alone.
    for (GroupHeader* header : std::as_const(m_headers)) {
        if (header->groupID() == groupID) {
            verticalScrollBar()->setValue(header->y());
            return;
        }
    }
}

#include "moc_package_group_list.cpp"
