#pragma once

#include "stack/package_group.h"
#include "stackview/account_environment.h"
#include "stackview/package_tile.h"
#include "ui/quiet_scroll.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <functional>

class GroupHeader;
class QVBoxLayout;
class TileGrid;

// The dashboard's groups, one heading each and their tiles beneath unless the
// group is folded. Tiles are made in batches as the list nears its end, so a
// stack of thousands of packages shows at once, and kept from one showing to
// the next.
class PackageGroupList : public QuietScroll {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& groupID)> toggleFold;
        std::function<void(const PackageGroup::Adoptable& adoptable)> putOnBench;
        std::function<void(const QUuid& packageID)> open;
        std::function<void()> removed;
    };
    static constexpr int tilesPerBatch = 12;

    PackageGroupList(AccountEnvironment environment, Actions actions, QWidget* parent = nullptr);

    // Shows `groups`, each with all of its packages, under `filter`: a group
    // is narrowed to what the filter keeps only as the list reaches it, so a
    // step of the filter costs what it shows rather than the whole stack.
    // A group the filter empties is left out.
    void showGroups(QList<PackageGroup> groups, PackageFilter filter, const QSet<QString>& collapsed,
                    PackageTile::Editing editing);
    // Brings a group's heading to the top of the list.
    void scrollToGroup(const QString& groupID);

    QList<GroupHeader*> headers() const { return m_headers; }
    QList<PackageTile*> tiles() const;
    // The count a group's heading shows under a filter.
    static QString countOf(const PackageGroup& group, PackageFilter filter);

private:
    void more();

    AccountEnvironment m_environment;
    Actions m_actions;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<PackageGroup> m_groups;
    PackageFilter m_filter = PackageFilter::outdated;
    QSet<QString> m_collapsed;
    PackageTile::Editing m_editing = PackageTile::Editing::off;
    QList<GroupHeader*> m_headers;
    QList<TileGrid*> m_grids;
    // The group of each grid, in the same order.
    QList<QString> m_gridGroups;
    // The tiles of the last showing, by group and package: a package shown
    // again in its group takes its tile back rather than a new one, so a
    // step of the filter makes only the tiles it had not shown.
    QHash<std::pair<QString, QUuid>, PackageTile*> m_spare;
    // The next package to make a tile for: its group and its place there,
    // and that group as the filter narrows it.
    qsizetype m_nextGroup = 0;
    PackageGroup m_narrowed;
    qsizetype m_nextPackage = 0;
};
