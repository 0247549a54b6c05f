/*
 * Renders the board's widgets to named pictures, in each look the fixture goes through, using the
 * demo store plus whatever records a test adds. Every test sets up its state first, builds the
 * widget on the shared host and hands it to renderEveryLook. Where size or ground colour depends
 * on the look, a callback taking the theme adjusts the widget for that look. Cards and modals go
 * through two helpers of the fixture, so they are framed alike in each picture.
 */
#include "project/demo_screens_fixture.h"

#include "agentapi/agent_changes.h"
#include "board/agent_change_strip.h"
#include "board/board_type_filter.h"
#include "board/board_view.h"
#include "board/closing_note_form.h"
#include "board/project_card.h"
#include "board/project_modal.h"
#include "board/project_modal_state.h"
#include "model/project_figures.h"
#include "model/project_figures_cache.h"
#include "model/project_task_leads.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "ui/modal_shell.h"

#include <QVBoxLayout>

namespace {

// The board's screens, under screens/boards.
class BoardScreensTest : public DemoScreensTest {
protected:
    BoardScreensTest() : DemoScreensTest(QStringLiteral("boards")) {}

    // The form in the window's modal frame over the window-sized host.
    void renderModal(ProjectModal* form, const QString& name)
    {
        // The host is what gets rendered, not the shell, so its size sets the size of the picture.
        host.resize(1280, 780);
        host.show();
        // The shell lives on the stack as the host's child, so it is gone from the host when the
        // helper returns and the next modal can be rendered there.
        ModalShell shell(
            form->state().title(), ProjectModal::modalWidth, [] {}, &host);
        shell.setContent(form);
        shell.show();
        renderEveryLook(host, name);
    }

    // The projects' cards in one column, as the board stands them.
    void renderCards(const QList<Project*>& shown, const QString& name, const QDateTime& now)
    {
        host.resize(1280, 780);
        host.show();
        QWidget column(&host);
        // Without this the column would not paint the Window colour that the callback sets for
        // each theme.
        column.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(10);
        QList<ProjectCard*> cards;
        for (Project* p : shown) {
            auto* card = new ProjectCard(state, *p, &column);
            layout->addWidget(card);
            cards.append(card);
        }
        column.setFixedWidth(300);
        column.show();
        renderEveryLook(column, name, [&](Theme theme) {
            // Figures and leads are worked out for the cards shown and matched by project address;
            // a project without an entry gets default values from value(). All cards share the
            // given now, so due marks and ages agree within a picture.
            const QHash<const Project*, ProjectFigures> figures = ProjectFigures::of(*context, shown, now);
            const QHash<const Project*, ProjectTaskLeads> leads = ProjectTaskLeads::of(*context, shown);
            for (ProjectCard* card : cards)
                card->refresh({}, figures.value(&card->project()), leads.value(&card->project()), now);
            QPalette ground = column.palette();
            ground.setColor(QPalette::Window, Palette::of(theme, Tint::tavrin).panel);
            column.setPalette(ground);
            // The text can need another height in another look, so the column is fitted again
            // after its cards are refreshed.
            column.adjustSize();
        });
    }
};

TEST_F(BoardScreensTest, RendersTheBoard)
{
    host.resize(1280, 780);
    host.show();
    // Declared before the board, which uses it, so that it is destroyed after the board.
    ProjectFiguresCache figures(*context);
    BoardView board(state, *context, figures, &host);
    board.resize(host.size());
    board.show();
    renderEveryLook(board, QStringLiteral("project-board"));
}

TEST_F(BoardScreensTest, RendersTheTypeFilterWithACategoryChosen)
{
    host.show();
    QList<Category*> categories = context->fetch<Category>().value();
    // Sorting makes first() below a definite category instead of whichever the fetch returned
    // first.
    std::ranges::sort(categories, {}, &Category::sortIndex);
    ASSERT_FALSE(categories.isEmpty());
    // The choice belongs to the window's place, not to the filter, so it can be set before the
    // filter exists.
    state.place().setBoardCategoryID(categories.first()->id());
    BoardTypeFilter filter(state, &host);
    filter.setCategories(categories);
    filter.show();
    renderEveryLook(filter, QStringLiteral("type-filter"), [&filter](Theme) { filter.adjustSize(); });
}

TEST_F(BoardScreensTest, RendersTheAgentChangeStrip)
{
    host.show();
    AgentChanges changes;
    // A revert that does nothing is still a revert, which is what makes the strip offer its undo
    // button.
    const AgentChanges::Revert revert = [] { return std::optional<QString>(); };
    changes.record(QStringLiteral("claude-code"), QStringLiteral("moved “Ship the board view” to Review"), revert);
    // Same client, moments after the first: the two form one burst, so the strip names this change
    // and counts the other.
    changes.record(QStringLiteral("claude-code"), QStringLiteral("added the task “Write the release notes”"), revert);
    AgentChangeStrip strip(changes, &host);
    // The strip is in no layout, so its width is set by hand and its height follows the hint, here
    // and again for each look.
    strip.resize(1280, strip.sizeHint().height());
    renderEveryLook(strip, QStringLiteral("agent-change-strip"),
                    [&strip](Theme) { strip.resize(1280, strip.sizeHint().height()); });
}

TEST_F(BoardScreensTest, RendersTheClosingNote)
{
    host.resize(1280, 780);
    host.show();
    const QList<Project*> projects = context->fetch<Project>().value();
    const auto finished = std::ranges::find_if(projects, [](const Project* p) { return p->isFinished(); });
    // The demo store has to hold a finished project; the check stops the test before the iterator
    // is dereferenced.
    ASSERT_NE(finished, projects.end());
    // On the ground colour, as in the modal's card.
    QWidget card(&host);
    card.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ClosingNoteForm(state, *context, **finished));
    card.setFixedWidth(ClosingNoteForm::modalWidth);
    card.show();
    renderEveryLook(card, QStringLiteral("closing-note"), [&card](Theme theme) {
        QPalette ground = card.palette();
        ground.setColor(QPalette::Window, Palette::of(theme, Tint::tavrin).bg);
        card.setPalette(ground);
        card.adjustSize();
    });
}

TEST_F(BoardScreensTest, RendersTheProjectModalNewAndEditing)
{
    // Without a project the modal is the one for adding; given a project, as below, it edits that
    // one.
    renderModal(new ProjectModal(state, *context), QStringLiteral("project-modal-new"));

    QList<Project*> projects = context->fetch<Project>().value();
    const auto finished = std::ranges::find_if(projects, [](const Project* p) { return p->isFinished(); });
    ASSERT_NE(finished, projects.end());
    // A finished project with a repository shows every field and the DONE chip.
    auto* remote = context->insert(ModelObject::make<RemoteSource>(QStringLiteral("harbor"), QStringLiteral("lights"),
                                                                   QString(), Provider::github));
    (*finished)->setRemote(remote);
    auto* editing = new ProjectModal(state, *context, **finished);
    renderModal(editing, QStringLiteral("project-modal-edit"));

    // A second modal on the same project, which keeps the repository set above. The question is
    // switched on through the form's state, without a click on delete.
    auto* asking = new ProjectModal(state, *context, **finished);
    asking->state().setConfirmingDelete(true);
    renderModal(asking, QStringLiteral("project-modal-delete"));
}

TEST_F(BoardScreensTest, RendersCardsWithLongNamesAndEveryDueState)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto project = [&](const QString& name, std::optional<int> dueInDays) {
        Project* made = makeProject(name, Stage::building);
        // Tests whether a number was given, not its value: 0 means due today and must still make a
        // task.
        if (dueInDays) {
            ProjectTask* task =
                makeTask(made, QStringLiteral("Glue up the carcass before the weekend"), TaskColumn::todo);
            task->setDue(now.addDays(*dueInDays));
        }
        return made;
    };
    const QList<Project*> shown = {
        project(QStringLiteral("A walnut writing desk with a fall front, six small drawers and a hidden well for "
                               "letters nobody should read"),
                std::nullopt),
        project(QStringLiteral("Overdue shelf"), -2),
        project(QStringLiteral("Due today"), 0),
        project(QStringLiteral("Due soon"), 2),
        project(QStringLiteral("Nothing due, unseen"), 20),
    };
    shown.last()->setIsUnseen(true);
    renderCards(shown, QStringLiteral("project-cards"), now);
}

// Changes to read while the last read of the repository failed fade their
// glyph; beside them, the same after a read that got through.
TEST_F(BoardScreensTest, RendersTheReviewGlyphFadedWhileTheReadIsStale)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both projects were read ten minutes ago and have one request waiting; only the failed flag
    // differs, so a difference between the glyphs comes from that flag.
    const auto reading = [&](const QString& name, const QString& repository, bool failed) {
        Project* made = makeProject(name, Stage::building);
        auto* remote = context->insert(
            ModelObject::make<RemoteSource>(QStringLiteral("harbor"), repository, QString(), Provider::github));
        remote->setLastSyncedAt(now.addSecs(-600));
        remote->setLastSyncFailed(failed);
        made->setRemote(remote);
        auto* change = context->insert(ModelObject::make<PullRequestCache>());
        // Built from the repository name, so the two requests get different ids.
        change->setNodeID(QStringLiteral("PR_") + repository);
        change->setNumber(9);
        change->setProject(made);
        return made;
    };
    renderCards({reading(QStringLiteral("Harbor lights, last read failed"), QStringLiteral("lights"), true),
                 reading(QStringLiteral("Harbor docks, read just now"), QStringLiteral("docks"), false)},
                QStringLiteral("project-cards-stale-read"), now);
}

} // namespace
