/*
 * Puts projects into list order and turns a last touch into the text and colour of its column.
 * activeProjects and finishedProjects both go through ordered, which filters, makes the name keys
 * and sorts with inOrder; inOrder asks compare about the sort key and goes to the names when that
 * decides nothing. The figures come from the caller and matter to the order under the sort by
 * touched alone. Nothing is kept between calls: the sort in force is read from AppWide, and
 * chooseSort writes it back there.
 */
#include "project/project_list_order.h"

#include "app/app_wide.h"
#include "model/category.h"
#include "model/project.h"
#include "platform/name_order.h"
#include "ui/palette.h"

#include <algorithm>

namespace {

constexpr qint64 daySeconds = 86400;
// Past this an active project is shown as left alone too long.
constexpr qint64 untouchedLimitSeconds = 21 * daySeconds;
const QColor untouchedColour(232, 160, 32);

int stagePosition(Stage stage)
{
    switch (stage) {
    case Stage::idea:
        return 0;
    case Stage::planning:
        return 1;
    case Stage::building:
        return 2;
    case Stage::ongoing:
        return 3;
    case Stage::done:
        return 4;
    }
    // A value outside the listed stages sorts with done.
    return 4;
}

int sign(bool aFirst, bool bFirst)
{
    return aFirst ? -1 : (bFirst ? 1 : 0);
}

// Which of the list's two parts a pass keeps.
enum class Finished { no, yes };

QList<Project*> ordered(const QList<Project*>& projects, Finished finished, const AppWide& wide,
                        const ProjectListOrder::Figures& figures)
{
    QList<Project*> kept;
    for (Project* project : projects)
        if (project->isFinished() == (finished == Finished::yes))
            kept.append(project);
    const ProjectSort key = wide.listSort();
    const NameOrder order;
    ProjectListOrder::NameKeys names;
    names.names.reserve(kept.size());
    for (const Project* project : kept) {
        names.names.insert(project, order.key(project->name()));
        if (key == ProjectSort::category && project->category())
            names.categories.insert(project, order.key(project->categoryName()));
    }
    const Qt::SortOrder direction = wide.listSortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder;
    // Projects that tie on the key and on the name keep the order they have in `projects`, since
    // inOrder is false for them both ways and the sort is stable.
    std::stable_sort(kept.begin(), kept.end(), [&](const Project* a, const Project* b) {
        return ProjectListOrder::inOrder(*a, *b, key, direction, figures, names);
    });
    return kept;
}

} // namespace

namespace ProjectListOrder {

int compare(const Project& a, const Project& b, ProjectSort key, const Figures& figures, const NameKeys& names)
{
    switch (key) {
    case ProjectSort::name:
        // inOrder settles names itself, together with the direction.
        return 0;
    case ProjectSort::stage: {
        const int left = stagePosition(a.stage());
        const int right = stagePosition(b.stage());
        return sign(left<right, left> right);
    }
    case ProjectSort::category:
        if (a.category() && b.category()) {
            const QByteArray left = names.categories.value(&a);
            const QByteArray right = names.categories.value(&b);
            return sign(left<right, left> right);
        }
        // At least one has no category here: one with against one without decides for the first,
        // and two without tie. inOrder turns that round when descending, so projects without a
        // category then come first.
        return sign(a.category() != nullptr, b.category() != nullptr);
    case ProjectSort::touched: {
        const QDateTime left = figures.value(&a).lastTouched;
        const QDateTime right = figures.value(&b).lastTouched;
        return sign(left<right, left> right);
    }
    }
    return 0;
}

bool inOrder(const Project& a, const Project& b, ProjectSort key, Qt::SortOrder order, const Figures& figures,
             const NameKeys& names)
{
    const bool ascending = order == Qt::AscendingOrder;
    const int decided = compare(a, b, key, figures, names);
    if (decided < 0)
        return ascending;
    if (decided > 0)
        return !ascending;
    const QByteArray left = names.names.value(&a);
    const QByteArray right = names.names.value(&b);
    // Swapped rather than negated, so equal names give false both ways, as std::stable_sort
    // requires of its comparison.
    if (key == ProjectSort::name && !ascending)
        return right < left;
    return left < right;
}

QList<Project*> activeProjects(const QList<Project*>& projects, const AppWide& wide, const Figures& figures)
{
    return ordered(projects, Finished::no, wide, figures);
}

QList<Project*> finishedProjects(const QList<Project*>& projects, const AppWide& wide, const Figures& figures)
{
    return ordered(projects, Finished::yes, wide, figures);
}

void chooseSort(AppWide& wide, ProjectSort field)
{
    if (field == wide.listSort()) {
        wide.setListSortAscending(!wide.listSortAscending());
        return;
    }
    wide.setListSort(field);
    wide.setListSortAscending(true);
}

QString touchedAge(const QDateTime& date, const QDateTime& now)
{
    // Whole spans of 24 hours count, not calendar dates: 23 hours ago is still today. Division
    // drops the remainder, so 69 days give 9w and 70 days give 2mo.
    const qint64 days = date.secsTo(now) / daySeconds;
    if (days < 1)
        return QStringLiteral("today");
    if (days < 14)
        return QString::number(days) + QLatin1Char('d');
    if (days < 70)
        return QString::number(days / 7) + QLatin1Char('w');
    return QString::number(days / 30) + QStringLiteral("mo");
}

bool leftTooLong(const Project& project, const QDateTime& touched, const QDateTime& now)
{
    // Measured in seconds, not whole days: exactly 21 days, 1814400 seconds, is not yet too long
    // and one second more is, though touchedAge says 3w for both.
    return !project.isFinished() && touched.secsTo(now) > untouchedLimitSeconds;
}

QColor touchedColour(TouchAge age, const Palette& palette)
{
    return age == TouchAge::leftTooLong ? untouchedColour : palette.dim;
}

} // namespace ProjectListOrder
