// An agent's undo never throws away what the person did after the agent's
// write: when the object has changed since, the undo is refused, everything
// stays as it is, and that change can no longer be undone.

#include "route_test.h"

namespace {

using namespace Qt::StringLiterals;

// Each test makes one write through the API, then a change as the person would make it, straight
// on the model and saved. The log thus holds a single change that could be undone.
class UndoAfterEdits : public RouteTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    ProjectTask* glaze = addTask(*kiln, u"Glaze"_s);

    // The undo is refused with the sentence and changes nothing.
    void expectRefused(const QString& sentence)
    {
        // The dump is compared as a whole, so an undo that put back some fields before refusing
        // would be noticed.
        const QStringList before = dump();
        const HTTPResponse response = undo();
        EXPECT_EQ(response.status, 409) << response.body.constData();
        EXPECT_EQ(error(response), sentence);
        EXPECT_EQ(dump(), before);
        // The refusal also uses up the change: with nothing else in the log, a second undo finds
        // nothing and answers 404.
        EXPECT_EQ(undo().status, 404) << "a refused undo is not offered again";
    }
};

TEST_F(UndoAfterEdits, ATaskRetitledByThePerson)
{
    ASSERT_EQ(post(u"/v1/tasks/update"_s, R"({"task":"Glaze","priority":"high"})").status, 200);
    // The agent changed the priority and the person the title. An edit of a different field is
    // enough to block the undo, and the sentence uses the title the task has now.
    glaze->setTitle(u"Glaze the bowls"_s);
    save();
    expectRefused(u"\u201CGlaze the bowls\u201D was edited after that change, so it was left as it is."_s);
    EXPECT_EQ(glaze->priority(), Priority::high);
}

TEST_F(UndoAfterEdits, AProjectDescribedByThePerson)
{
    ASSERT_EQ(post(u"/v1/projects/update"_s, R"({"project":"Kiln","stage":"ongoing"})").status, 200);
    kiln->setDetail(u"The big kiln"_s);
    save();
    expectRefused(u"\u201CKiln\u201D was edited after that change, so it was left as it is."_s);
    EXPECT_EQ(kiln->stage(), Stage::ongoing);
}

TEST_F(UndoAfterEdits, LoggedTimeTheNoteOfWhichThePersonWrote)
{
    ASSERT_EQ(post(u"/v1/time"_s, R"({"project":"Kiln","minutes":45})").status, 200);
    all<TimeEntry>().constFirst()->setNote(u"loading"_s);
    keeper->save();
    expectRefused(u"The time entry on Kiln was edited after that change, so it was left as it is."_s);
    EXPECT_EQ(all<TimeEntry>().size(), 1);
}

TEST_F(UndoAfterEdits, AStartedClockThatThePersonStopped)
{
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"project":"Kiln"})").status, 200);
    // The clock must move before it is stopped, so that the entry has an hour to keep.
    now = now.addSecs(3600);
    keeper->stopAndSave();
    expectRefused(u"The time entry on Kiln was edited after that change, so it was left as it is."_s);
    ASSERT_EQ(all<TimeEntry>().size(), 1);
    EXPECT_EQ(all<TimeEntry>().constFirst()->seconds(now), 3600);
}

TEST_F(UndoAfterEdits, ACorrectedEntryThatThePersonDeleted)
{
    TimeEntry* entry = addEntry(kiln, {{now.addSecs(-7200), now.addSecs(-3600)}});
    const QByteArray body = (u"{\"entry\":\""_s + uuidText(entry->id()) + u"\",\"note\":\"firing\"}"_s).toUtf8();
    ASSERT_EQ(post(u"/v1/time/update"_s, body).status, 200);
    // Deleting counts as an edit too. The undo must not bring the entry back, and the sentence can
    // still name its project.
    context->remove(entry);
    keeper->save();
    expectRefused(u"The time entry on Kiln was edited after that change, so it was left as it is."_s);
    EXPECT_TRUE(all<TimeEntry>().isEmpty());
}

TEST_F(UndoAfterEdits, LookingAtATaskIsNoEdit)
{
    ASSERT_EQ(post(u"/v1/tasks/update"_s, R"({"task":"Glaze","priority":"high"})").status, 200);
    // The agent's write marks the task as unseen, and looking at it clears that mark. If this
    // counted as an edit, a person could no longer undo a change after having looked at it.
    glaze->setIsUnseen(false);
    save();
    EXPECT_EQ(undo().status, 200);
    EXPECT_EQ(glaze->priority(), Priority::medium);
}

} // namespace
