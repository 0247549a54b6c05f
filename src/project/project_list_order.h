#pragma once

#include "app/project_sort.h"
#include "model/project_figures.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <Qt>

class AppWide;
class Project;
struct Palette;

// The rules of the project list, apart from any widget: the order of its rows
// under the sort in force, what a click on a heading does to that sort, and the
// touched column's text and colour.
namespace ProjectListOrder {

// The time figures of the projects being ordered, read once per rebuild.
using Figures = QHash<const Project*, ProjectFigures>;

// The projects' names and category names in the file manager's order
// (NameOrder), as keys made once per ordering rather than at every comparison.
struct NameKeys {
    QHash<const Project*, QByteArray> names;
    QHash<const Project*, QByteArray> categories; // under the sort by category, of those with one
};

// How a and b compare under a key alone: -1 a first, 0 no decision, +1 b first.
// By name it never decides; projects without a category come after those with
// one.
int compare(const Project& a, const Project& b, ProjectSort key, const Figures& figures, const NameKeys& names);

// Whether a goes before b. Ties under stage, category and touched fall back to
// names from A to Z whatever the direction; only the sort by name turns round.
bool inOrder(const Project& a, const Project& b, ProjectSort key, Qt::SortOrder order, const Figures& figures,
             const NameKeys& names);

// The projects that are not finished (or, for finishedProjects, those that
// are), in the order of the sort in force.
QList<Project*> activeProjects(const QList<Project*>& projects, const AppWide& wide, const Figures& figures);
QList<Project*> finishedProjects(const QList<Project*>& projects, const AppWide& wide, const Figures& figures);

// A click on the heading of `field`: the heading in force turns the direction
// round; another heading takes over, ascending.
void chooseSort(AppWide& wide, ProjectSort field);

// "today", then days ("5d") up to 13, weeks ("2w") up to 69 days, then months
// of thirty days ("2mo"). A date later than now is today.
QString touchedAge(const QDateTime& date, const QDateTime& now);

// Whether an active project last touched at `touched` has gone untouched for
// more than 21 days.
bool leftTooLong(const Project& project, const QDateTime& touched, const QDateTime& now);

// How long ago an active project was touched, as its touched column tells it.
enum class TouchAge { recent, leftTooLong };

// The touched column's colour: a fixed amber, the same in both themes, for a
// project left too long; the palette's dim otherwise.
QColor touchedColour(TouchAge age, const Palette& palette);

} // namespace ProjectListOrder
