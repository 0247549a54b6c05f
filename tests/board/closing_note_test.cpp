/*
 * Drives the closing-note form of a finished project and checks what it leaves in the project, the
 * context and the modal state. The set-up saves one finished project and names it as the one being
 * finished; the tests then build forms over that same project. Saving and skipping both have to
 * end with nothing unsaved and the finishing ID cleared. The last test reads the lines about the
 * finish date and the logged time.
 */
#include "project/project_screen_fixture.h"

#include "board/closing_note_form.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "screenkit/board_text.h"
#include "ui/accent_button.h"
#include "ui/quiet_button.h"

#include <QLineEdit>
#include <QTest>

namespace {

class ClosingNoteTest : public ProjectScreenTest {
protected:
    void SetUp() override
    {
        ProjectScreenTest::SetUp();
        project = makeProject(QStringLiteral("Letterpress Almanac"), Stage::done);
        // Noon UTC is still 14 March in local zones from twelve hours behind to just under twelve
        // ahead, which keeps "Mar 14" steady below.
        project->setCompletedAt(QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC));
        ASSERT_TRUE(context->save());
        state.modals().setFinishingProjectID(project->id());
    }

    ClosingNoteForm* makeForm()
    {
        auto* form = new ClosingNoteForm(state, *context, *project, &host);
        host.show();
        form->show();
        return form;
    }

    Project* project = nullptr;
};

TEST_F(ClosingNoteTest, SaveKeepsTheTrimmedLineAndClosesByButtonOrReturn)
{
    // Only the ends are trimmed: the inner tab of the first row and the double spaces of the
    // second are kept.
    const struct {
        const char* name;
        const char* typed;
        const char* kept;
        bool byReturn;
    } cases[] = {
        {"button", "  Oiled and delivered,\t150 copies out. \n", "Oiled and delivered,\t150 copies out.", false},
        {"return", "  in  the  end  ", "in  the  end", true},
        {"blank", " \t ", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old note gives the blank row something to clear: it must end as an empty string, not
        // as "old".
        project->setClosingNote(QStringLiteral("old"));
        // The pass before cleared this ID when it saved, so it is set again.
        state.modals().setFinishingProjectID(project->id());
        ClosingNoteForm* form = makeForm();
        form->noteField()->setText(QString::fromUtf8(c.typed));
        if (c.byReturn)
            QTest::keyClick(form->noteField(), Qt::Key_Return);
        else
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_EQ(project->closingNote(), QString::fromUtf8(c.kept));
        EXPECT_FALSE(context->hasChanges()) << "saved";
        EXPECT_EQ(state.modals().finishingProjectID(), std::nullopt);
        EXPECT_EQ(project->stage(), Stage::done);
        delete form;
    }
}

TEST_F(ClosingNoteTest, SkipKeepsNothingTyped)
{
    ClosingNoteForm* form = makeForm();
    form->noteField()->setText(QStringLiteral("Never mind"));
    QTest::mouseClick(form->skipButton(), Qt::LeftButton);
    EXPECT_EQ(project->closingNote(), QString());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(state.modals().finishingProjectID(), std::nullopt);
}

TEST_F(ClosingNoteTest, TellsWhenItFinishedAndTheHoursFromAMinuteUp)
{
    EXPECT_EQ(makeForm()->finishedLine()->text(), QStringLiteral("Finished Mar 14."));
    EXPECT_EQ(makeForm()->hoursLine(), nullptr);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    // 59 seconds is under a minute and gives no line; 3725 is 1 hour, 2 minutes and 5 seconds,
    // shown as 1:02 with the odd seconds dropped.
    const struct {
        double seconds;
        const char* line;
    } cases[] = {{59, nullptr}, {60, "0:01 logged on it."}, {3725, "1:02 logged on it."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Entries from earlier passes go first, so the time of one row cannot add to the next.
        const QList<TimeEntry*> old = context->fetch<TimeEntry>().value();
        for (TimeEntry* entry : old)
            context->remove(entry);
        auto* entry = context->insert(ModelObject::make<TimeEntry>(project, QString(), start));
        auto* session =
            context->insert(ModelObject::make<TimeSession>(start, start.addMSecs(qint64(c.seconds * 1000))));
        session->setEntry(entry);
        BoardText* hours = makeForm()->hoursLine();
        if (!c.line)
            EXPECT_EQ(hours, nullptr);
        else
            EXPECT_EQ(hours ? hours->text() : QString(), QString::fromLatin1(c.line));
    }
}

} // namespace
