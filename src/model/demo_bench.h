#pragma once

#include "model/category.h"
#include "model/next_kind.h"
#include "model/priority.h"
#include "model/stage.h"
#include "model/task_column.h"
#include "platform/store/store_error.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <expected>
#include <optional>

class Category;
class Defaults;
class ModelContext;
class Project;

// What a fresh store starts with: seven default categories and, once, a demo
// bench of twelve projects with their tasks, so that every board has something
// to show. The demo projects stay until the user removes them; the untouched
// ones can be told apart and removed.
//
// Seeding never writes into a store it could not read, nor into the temporary
// store in memory that stands in for one that could not be opened: the demo
// belongs in the store the user keeps.
namespace SeedData {

struct TaskSpec {
    QString title;
    TaskColumn column = TaskColumn::todo;
    Priority priority = Priority::medium;
    NextKind kind = NextKind::doIt;
    QString note;
    // Due this many days after seeding (negative: overdue); none when absent.
    std::optional<int> dueInDays;
};

struct ProjectSpec {
    QString name;
    QString categoryName;
    Stage stage = Stage::idea;
    QString detail;
    QString closing;
    std::optional<int> completedDaysAgo;
    QList<TaskSpec> tasks;
};

// One default category; its place in `categories()` is its sort index.
struct CategorySpec {
    QString name;
    int hueIndex = 0;
    Category::GitHubLinks links = Category::GitHubLinks::no;
};

// The fixed content, built once on first use.
const QList<CategorySpec>& categories();
const QList<ProjectSpec>& projects();
const QSet<QString>& demoProjectNames();

using CategoriesByName = QHash<QString, Category*>;

// Whether a store without any category gets the defaults: a bench that
// synced before gets its categories back from its account instead.
enum class MakeDefaults { yes, no };

// The store's categories by name (the first fetched wins a shared name). A store
// without any category gets the seven defaults (unless `make` is no) inserted and saved, with
// fresh ids and the time of an untouched default. Fails, inserting nothing, when the
// categories cannot be read.
std::expected<CategoriesByName, StoreError> categoriesByName(ModelContext& context,
                                                             MakeDefaults make = MakeDefaults::yes);

// Inserts the seven defaults, with fresh ids and the time of an untouched
// default, whatever the store holds; does not save.
CategoriesByName insertDefaultCategories(ModelContext& context);

// Inserts the demo projects the first time a store is offered them (the flag
// "didSeedStore" in `defaults`), and only into a store without projects; the flag
// is set either way. Fails, leaving store and flag alone, when the projects
// cannot be counted. Does not save.
std::expected<void, StoreError> seedIfNeeded(ModelContext& context, Defaults& defaults,
                                             const CategoriesByName& categories, const QDateTime& now);

// Makes one demo project with its tasks in `context`, dated from `now`: a
// finished project completed `completedDaysAgo` days before it, tasks created a
// minute apart in listed order, the last one a minute before it.
Project* makeProject(ModelContext& context, Category* category, const QDateTime& now, const ProjectSpec& spec);

// The demo projects the user has not made their own: still under a demo name,
// with no repository and no review. Empty when the projects cannot be read.
QList<Project*> demoProjects(const ModelContext& context);

// The demo projects exactly as seeded: besides the above, nothing of theirs
// changed, no task added, deleted, changed, planned or given a file, and no
// time logged on them. A heuristic that removes projects without asking
// takes only these: where it cannot tell, the project is the user's.
QList<Project*> pristineDemoProjects(ModelContext& context);

// Deletes the untouched demo projects with everything they take along (their
// categories stay); saves (also when there was none) and gives how many
// projects there were.
qsizetype removeDemo(ModelContext& context);

} // namespace SeedData
