/*
 * Turns a drop on the board into a change of a project's stage or order. Each of the three drops
 * ends the drag, reads the id from the payload and looks it up among the live projects before it
 * changes and saves anything. Order rests on board keys: a card dropped on another gets a key just
 * below that card's, and the other projects are renumbered only when no such key is left.
 */
#include "board/board_drop.h"

#include "app/app_state.h"
#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/project.h"

#include <QMimeData>

#include <algorithm>

namespace BoardDrop {

namespace {

// A card dropped on the first card of a column lands half a day before it.
constexpr double dayBefore = 86400;

// A project marked deleted counts as not found even while it is still in the list.
Project* findLive(const QList<Project*>& live, const QUuid& id)
{
    const auto found = std::ranges::find_if(live, [&id](const Project* p) { return p->id() == id; });
    return found == live.end() || (*found)->isDeleted() ? nullptr : *found;
}

// The key halfway between the target and the card above it; none when the
// neighbours have no room left between them.
std::optional<double> keyBefore(const QList<Project*>& others, qsizetype at)
{
    // Keys 2 and 3 give 2.5. For the first card, with key 5, the key above is taken as 5 - 86400,
    // which gives -43195.
    const double upper = others[at]->boardKey();
    const double lower = at == 0 ? upper - dayBefore : others[at - 1]->boardKey();
    const double key = (upper + lower) * 0.5;
    // Equal keys, or keys so close that their middle rounds to one of them, leave nothing that
    // would sort between the two.
    if (key == upper || key == lower)
        return std::nullopt;
    return key;
}

} // namespace

QString payloadText(const Project& project)
{
    return project.id().toString(QUuid::WithoutBraces).toUpper();
}

QMimeData* payload(const Project& project)
{
    // Made without an owner, so the caller has to take it over.
    auto* mime = new QMimeData;
    mime->setText(payloadText(project));
    return mime;
}

std::optional<QUuid> payloadID(const QMimeData& mime)
{
    if (!mime.hasText())
        return std::nullopt;
    const QString text = mime.text().trimmed();
    // Only the plain 36-character form: braces or other wrappings are not a card's payload.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // fromString() gives the null id for text it can't read, so this refuses both bad text and the
    // null id itself.
    if (id.isNull())
        return std::nullopt;
    return id;
}

QList<Project*> stageProjects(const QList<Project*>& live, Stage stage)
{
    QList<Project*> projects;
    for (Project* project : live)
        if (project->stage() == stage)
            projects.append(project);
    std::ranges::stable_sort(projects, {}, &Project::boardKey);
    return projects;
}

bool ontoColumn(AppState& state, ModelContext& context, const QList<Project*>& live, Stage stage, const QMimeData& mime,
                const QDateTime& now)
{
    state.drag().endProjectDrag();
    const std::optional<QUuid> id = payloadID(mime);
    Project* project = id ? findLive(live, *id) : nullptr;
    if (!project || !BenchActions::setStage(*project, stage, stageProjects(live, stage), now))
        return false;
    (void)saveBench(context, now);
    return true;
}

bool ontoCard(AppState& state, ModelContext& context, const QList<Project*>& live, const Project& target,
              const QMimeData& mime, const QDateTime& now)
{
    state.drag().endProjectDrag();
    const std::optional<QUuid> id = payloadID(mime);
    Project* dragged = id ? findLive(live, *id) : nullptr;
    if (!dragged || dragged->id() == target.id())
        return false;
    QList<Project*> others = stageProjects(live, target.stage());
    // Taken out first so that the card above the target is one that stays. With A at 1, B at 2 and
    // C at 3, dropping B on C finds A above and gives 2.
    others.removeIf([dragged](const Project* p) { return p->id() == dragged->id(); });
    const auto at = std::ranges::find_if(others, [&target](const Project* p) { return p->id() == target.id(); });
    if (at == others.end())
        return false;
    const qsizetype index = at - others.begin();
    std::optional<double> key = keyBefore(others, index);
    if (!key) {
        // No room between the neighbours: the column is numbered 1, 2, 3, … in
        // its present order first, which always leaves room.
        for (qsizetype i = 0; i < others.size(); ++i)
            others[i]->setSortIndex(double(i + 1));
        // For a target at index 2 the keys are now 2 and 3, which gives 2.5. The key is read below
        // without a check, so it counts on the numbering having made room.
        key = keyBefore(others, index);
    }
    // A move within the column skips reopening. The key is set afterwards, so the place of the
    // drop is what stands.
    if (dragged->stage() != target.stage())
        dragged->reopen(target.stage());
    dragged->setSortIndex(*key);
    (void)saveBench(context, now);
    return true;
}

bool ontoDone(AppState& state, ModelContext& context, const QList<Project*>& live, const QMimeData& mime,
              const QDateTime& now)
{
    state.drag().endProjectDrag();
    const std::optional<QUuid> id = payloadID(mime);
    Project* project = id ? findLive(live, *id) : nullptr;
    if (!project)
        return false;
    project->finish(now, QString());
    (void)saveBench(context, now);
    // Set after the save, so the project is already finished when the window asks for the note.
    state.modals().setFinishingProjectID(project->id());
    return true;
}

} // namespace BoardDrop
