#include "bench_fixture.h"

#include "bench/root_view.h"
#include "bench/section_area.h"
#include "board/project_card.h"
#include "platform/calendar.h"
#include "project/project_row.h"
#include "support/wait_until.h"

#include <QSignalSpy>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The board and the list keep what they read of each project (its figures,
// its next step and its most urgent due) from one showing to the next, in a
// window as the app builds it. An edit saved between two showings is on the
// next one, whether the switch comes before the store has announced the
// change or after.
class SectionAreaFiguresTest : public RootViewFixture {
protected:
    ProjectCard* card(const QString& name) const
    {
        for (ProjectCard* shown : view->sectionArea()->content()->findChildren<ProjectCard*>())
            if (shown->nameText() == name)
                return shown;
        return nullptr;
    }

    ProjectRow* row(const QString& name) const
    {
        for (ProjectRow* shown : view->sectionArea()->content()->findChildren<ProjectRow*>())
            if (shown->nameText() == name)
                return shown;
        return nullptr;
    }

    static std::string dueTip(const ProjectCard& shown)
    {
        const QRectF due = shown.markRect(ProjectCard::Mark::due);
        return due.isEmpty() ? std::string() : shown.toolTipAt(due.center().toPoint()).toStdString();
    }
};

struct SavedEdit {
    const char* name;
    // Changes the project whose task in progress is `firing` and whose task
    // to do next is `sanding`.
    std::function<void(ModelContext&, Project&, ProjectTask& firing, ProjectTask& sanding)> edit;
    QString next;
    bool due;
};

const SavedEdit savedEdits[] = {
    {"the task in progress done", [](ModelContext&, Project&, ProjectTask& firing,
                                     ProjectTask&) { firing.setColumn(TaskColumn::done); },
     u"Sand the frame"_s, false},
    {"the task to do moved into progress ahead",
     [](ModelContext&, Project&, ProjectTask&, ProjectTask& sanding) {
         sanding.setColumn(TaskColumn::doing);
         sanding.setSortIndex(0);
     },
     u"Sand the frame"_s, false},
    {"a task added in progress ahead",
     [](ModelContext& context, Project& kiln, ProjectTask&, ProjectTask&) {
         auto* added = context.insert(ModelObject::make<ProjectTask>(u"Mix the glaze"_s, QString(), TaskColumn::doing,
                                                                     Priority::medium, NextKind::doIt, std::nullopt,
                                                                     QDateTime::currentDateTimeUtc(), 0.0));
         added->setProject(&kiln);
     },
     u"Mix the glaze"_s, false},
    {"a due date passed", [](ModelContext&, Project&, ProjectTask&,
                             ProjectTask& sanding) { sanding.setDue(QDateTime::currentDateTimeUtc().addDays(-2)); },
     u"Fire the kiln"_s, true},
};

enum class Switch { beforeTheChangeIsAnnounced, afterIt };

TEST_F(SectionAreaFiguresTest, AnEditSavedBetweenTwoShowingsIsOnTheNextOne)
{
    for (const Switch timing : {Switch::beforeTheChangeIsAnnounced, Switch::afterIt}) {
        for (const SavedEdit& c : savedEdits) {
            const QString name = u"Kiln "_s + QString::fromLatin1(c.name);
            SCOPED_TRACE(name.toStdString() + (timing == Switch::afterIt ? ", announced" : ", not announced yet"));
            Project* kiln = addProject(name);
            ProjectTask* firing = addTask(kiln, u"Fire the kiln"_s);
            firing->setColumn(TaskColumn::doing);
            ProjectTask* sanding = addTask(kiln, u"Sand the frame"_s);
            sanding->setSortIndex(2);
            ASSERT_TRUE(context->save());
            // Both views have shown the project, as it was saved.
            showView(BenchView::list);
            ASSERT_TRUE(waitUntil([&] { return row(name) && row(name)->nextText() == u"Fire the kiln"_s; }));
            showView(BenchView::board);
            ASSERT_TRUE(waitUntil([&] { return card(name) && card(name)->next().text == u"Fire the kiln"_s; }));
            EXPECT_EQ(dueTip(*card(name)), "");

            QSignalSpy announced(context.get(), &ModelContext::changed);
            c.edit(*context, *kiln, *firing, *sanding);
            ASSERT_TRUE(context->save());
            if (timing == Switch::afterIt)
                ASSERT_TRUE(waitUntil([&] { return announced.count() > 0; }));
            else
                ASSERT_EQ(announced.count(), 0);

            showView(BenchView::list);
            ASSERT_NE(row(name), nullptr);
            EXPECT_EQ(row(name)->nextText().toStdString(), c.next.toStdString());
            showView(BenchView::board);
            ASSERT_NE(card(name), nullptr);
            EXPECT_EQ(card(name)->next().text.toStdString(), c.next.toStdString());
            const std::optional<Project::UrgentDue> due =
                kiln->mostUrgentDue(QDateTime::currentDateTimeUtc(), Calendar::current());
            ASSERT_EQ(due.has_value(), c.due);
            EXPECT_EQ(dueTip(*card(name)),
                      due ? (u"\u201CSand the frame\u201D \u2014 due "_s + due->due.text).toStdString() : "");
            // The next case starts from a board of its own project alone.
            context->remove(kiln);
            ASSERT_TRUE(context->save());
        }
    }
}

} // namespace
