/*
 * Drives the side sections with clicks and typed keys, then checks both what they show and what
 * reached the review record, the remote's checklist and the store. A fixture test sets up the
 * inputs and the record first, makes the view state from them, and builds the section on that
 * state. After an action it lets the widgets settle before it reads the rows again. Checks that
 * the context has no changes left prove that an action saved at once. The carry-over sentence is
 * tested as a plain function, without widgets.
 */
#include "gate_side_fixture.h"

#include "gate/checklist_row.h"
#include "gate/checklist_section.h"
#include "gate/commits_section.h"
#include "gate/cooling_section.h"
#include "gate/gate_text_field.h"
#include "gate/note_row.h"
#include "gate/notes_section.h"
#include "gate/read_section.h"
#include "gate/row_remove_button.h"
#include "ui/kit_button.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Clicks near the top left corner instead of at the centre, which QTest takes when no point is
// given, so a control has to answer close to its edge as well.
void clickSide(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
}

// Types into a field and presses Return, as a person does.
void typeAndSubmit(GateTextField* field, const QString& text)
{
    // The keys go straight to the line edit whether or not it has the focus, so tests that care
    // about the focus check it before they call this.
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
}

TEST(ReadTally, CarryOverSentenceCountsOnlyUnchangedContentThatWasRead)
{
    // Builds files whose path equals their id. The flag says whether the id names the file's
    // content, without which an unchanged id proves nothing about what was read.
    const auto files = [](const QList<std::pair<QString, bool>>& idsAndContent) {
        QList<GateFile> list;
        for (const auto& [id, namesContent] : idsAndContent)
            list.append(GateFile{.id = id, .path = id, .namesContent = namesContent});
        return list;
    };
    // Ten characters long, while the sentences below show the first seven.
    const QString from = u"1a2b3c4d5e"_s;
    struct Case {
        const char* name;
        QList<GateFile> files;
        // No value means no earlier reads are known, and the sentence then asks for a fresh read
        // of every file.
        std::optional<QStringList> prior;
        QString sentence;
    };
    // A read carries when its id is in both lists and names content. Among the five files, the
    // earlier reads are c and one that has left the change, so 1 carries and 5 - 1 = 4 need
    // reading. Where a's id does not name content, only b carries, although both were read. The
    // counts also cover the wording for one file and for several.
    const QList<Case> cases = {
        {"no earlier reads", files({{u"a"_s, true}}), std::nullopt,
         u"The branch moved since 1a2b3c4 \u2014 every file needs a fresh read. The checklist carried over."_s},
        {"two carried, nothing else", files({{u"a"_s, true}, {u"b"_s, true}}), QStringList{u"a"_s, u"b"_s},
         u"The branch moved since 1a2b3c4. 2 files you read are unchanged, so their reads carry. Nothing else "
         u"changed. The checklist carried over."_s},
        {"one carried among five",
         files({{u"a"_s, true}, {u"b"_s, true}, {u"c"_s, true}, {u"d"_s, true}, {u"e"_s, true}}),
         QStringList{u"c"_s, u"gone"_s},
         u"The branch moved since 1a2b3c4. 1 file you read is unchanged, so its read carries. 4 files are new or "
         u"different, and need reading. The checklist carried over."_s},
        {"keys that do not name content never carry", files({{u"a"_s, false}, {u"b"_s, true}}),
         QStringList{u"a"_s, u"b"_s},
         u"The branch moved since 1a2b3c4. 1 file you read is unchanged, so its read carries. 1 file is new or "
         u"different, and needs reading. The checklist carried over."_s},
        {"three carried, one new", files({{u"a"_s, true}, {u"b"_s, true}, {u"c"_s, true}, {u"d"_s, true}}),
         QStringList{u"a"_s, u"b"_s, u"c"_s},
         u"The branch moved since 1a2b3c4. 3 files you read are unchanged, so their reads carry. 1 file is new or "
         u"different, and needs reading. The checklist carried over."_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadTally::carryOverSentence(c.files, c.prior, from), c.sentence) << c.name;
}

TEST_F(GateSideTest, TheReadCountsReadFilesWithAPipEachAndTheCarryOver)
{
    // Two ids are stored but one belongs to no file of the change. The tally goes by the change's
    // files, so it is 1 of 3, and the pips follow the order of the files.
    record->setReadFileIDs({inputs.files[1].id, u"a file that left the change"_s});
    record->setCarriedFromOid(u"1a2b3c4d"_s);
    record->setPriorReadFileIDs(QStringList{inputs.files[1].id});
    ReadSection section(makeState(), *actions, &host);
    EXPECT_EQ(section.tally().readCount, 1);
    EXPECT_EQ(section.tally().fileCount, 3);
    EXPECT_EQ(section.tally().pips, (QList<bool>{false, true, false}));
    ASSERT_TRUE(section.tally().carryOver);
    EXPECT_TRUE(section.tally().carryOver->startsWith(u"The branch moved since 1a2b3c4. 1 file you read"_s));

    // The record still holds its read ids here, yet with no files the count must be 0 of 0.
    inputs.files.clear();
    // The whole tally is compared below, so the carry-over has to be gone as well.
    record->setCarriedFromOid(std::nullopt);
    ReadSection empty(makeState(), *actions, &host);
    EXPECT_EQ(empty.tally(), (ReadTally{.readCount = 0, .fileCount = 0}));
}

TEST_F(GateSideTest, ANoteIsWrittenOnTheSelectedFileAndItsLineAndRemovedFromItsRow)
{
    GateViewState& screen = makeState();
    screen.setSelection(1);
    NotesSection notes(screen, *actions, &host);
    place(notes);
    EXPECT_EQ(notes.startButton()->title(), u"Note something on this file"_s);
    EXPECT_TRUE(notes.hint()->isVisibleTo(&host));

    // From the pen of line 42: the place shows the line and the note keeps it.
    screen.beginNote(42);
    // The field shows a shortened place, while the stored note keeps the full path.
    EXPECT_EQ(notes.location(), u"guide/intro.md:42"_s);
    EXPECT_TRUE(notes.field()->isVisibleTo(&host));
    EXPECT_FALSE(notes.startButton()->isVisibleTo(&host));
    typeAndSubmit(notes.field(), u"  Say which version.  "_s);
    ASSERT_EQ(record->notes().size(), 1);
    EXPECT_EQ(record->notes()[0].path, u"docs/guide/intro.md"_s);
    EXPECT_EQ(record->notes()[0].line, 42);
    // The spaces around the typed text are trimmed before the note is stored.
    EXPECT_EQ(record->notes()[0].text, u"Say which version."_s);
    EXPECT_FALSE(screen.isWritingNote());
    EXPECT_EQ(screen.draftNote(), QString());
    EXPECT_FALSE(context->hasChanges()) << "the note is saved at once";

    // From the button: no line.
    settle();
    EXPECT_EQ(notes.startButton()->title(), u"Another note"_s);
    clickSide(notes.startButton());
    EXPECT_TRUE(notes.field()->lineEdit()->hasFocus()) << "the field takes the keys at once";
    EXPECT_EQ(notes.location(), u"guide/intro.md"_s);
    typeAndSubmit(notes.field(), u"Link the page."_s);
    ASSERT_EQ(record->notes().size(), 2);
    EXPECT_EQ(record->notes()[1].line, std::nullopt);

    // Blank text closes the field and stores nothing; so does Escape.
    clickSide(notes.startButton());
    // Spaces and a tab trim down to nothing, which counts as no note.
    typeAndSubmit(notes.field(), u"  \t "_s);
    clickSide(notes.startButton());
    QTest::keyClicks(notes.field()->lineEdit(), u"never mind"_s);
    QTest::keyClick(notes.field()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(screen.isWritingNote());
    // Covers both ways out: neither the blank text nor the one left with Escape has added a third
    // note.
    EXPECT_EQ(record->notes().size(), 2);

    settle();
    ASSERT_EQ(notes.rows().size(), 2);
    EXPECT_EQ(notes.rows()[0]->shortPlace(), u"guide/intro.md:42"_s);
    // The second row goes first, and the rows are asked for again after settling, since removing a
    // note changes the list.
    clickSide(notes.rows()[1]->removeButton());
    settle();
    ASSERT_EQ(notes.rows().size(), 1);
    clickSide(notes.rows()[0]->removeButton());
    settle();
    // Removing the last note clears the stored data altogether instead of leaving an empty list in
    // it.
    EXPECT_EQ(record->notesData(), std::nullopt) << "no notes leaves nothing stored";
    EXPECT_TRUE(notes.rows().isEmpty());
    EXPECT_FALSE(context->hasChanges());
}

// Notes stored in a form this version cannot read are never written over:
// the new note is not stored and the screen says why.
TEST_F(GateSideTest, NotesThatDoNotReadBackAreKeptAndTheUserIsTold)
{
    // This is valid JSON, but its notes are a string and not a list of notes.
    const QByteArray stored = R"({"notes":"from a newer version"})";
    record->setNotesData(stored);
    GateViewState& screen = makeState();
    NotesSection notes(screen, *actions, &host);
    host.show();
    // Unreadable notes give no rows, so the section looks the same as one without notes, and the
    // stored bytes have to be checked directly.
    EXPECT_TRUE(notes.rows().isEmpty());
    clickSide(notes.startButton());
    typeAndSubmit(notes.field(), u"Check the timeout"_s);
    // The bytes must be exactly the old ones. The field still closes, and the refusal shows as the
    // state's problem.
    EXPECT_EQ(record->notesData(), stored);
    EXPECT_EQ(screen.problem(), ReviewRecord::NotesError{}.message());
    EXPECT_FALSE(screen.isWritingNote());
}

TEST_F(GateSideTest, ChoosingANoteSelectsItsFileWhileTheChangeStillListsIt)
{
    // README.md is the change's third file, while gone.c is not among its files.
    ASSERT_TRUE(record->setNotes({GateNote{.path = u"README.md"_s, .text = u"Typo"_s},
                                  GateNote{.path = u"gone.c"_s, .text = u"Left the change"_s}},
                                 QDateTime::currentDateTimeUtc()));
    GateViewState& screen = makeState();
    NotesSection notes(screen, *actions, &host);
    place(notes);
    ASSERT_EQ(notes.rows().size(), 2);
    clickSide(notes.rows()[0]->itemButton());
    EXPECT_EQ(screen.selection(), 2);
    clickSide(notes.rows()[1]->itemButton());
    // The note on the missing file is still a row that can be clicked, but the click leaves the
    // selection where the first one put it.
    EXPECT_EQ(screen.selection(), 2);
}

TEST_F(GateSideTest, AFinishedChangeKeepsItsNotesButTakesNoNewOne)
{
    // An open change without notes shows both the button and the hint. Finishing it must hide the
    // two, as there is nothing left to start.
    inputs.subject.finish = GateSubject::Finish{.merged = true};
    NotesSection notes(makeState(), *actions, &host);
    host.show();
    EXPECT_FALSE(notes.startButton()->isVisibleTo(&host));
    EXPECT_FALSE(notes.hint()->isVisibleTo(&host));
}

TEST_F(GateSideTest, ChecksAreAddedOnceTickedAndRemovedWithTheirTick)
{
    GateViewState& screen = makeState();
    ChecklistSection checklist(screen, *actions, &host);
    place(checklist);
    EXPECT_EQ(checklist.addButton()->title(), u"Add the first check"_s);
    EXPECT_TRUE(checklist.hint()->isVisibleTo(&host));

    // The second text is the first with spaces around it. Once trimmed it is a duplicate and is
    // dropped, so three entries leave two checks, in the order they were typed.
    for (const QString& typed : {u"Migrations run twice"_s, u" Migrations run twice "_s, u"Flags default off"_s}) {
        clickSide(checklist.addButton());
        EXPECT_TRUE(checklist.field()->lineEdit()->hasFocus());
        typeAndSubmit(checklist.field(), typed);
    }
    EXPECT_EQ(remote->reviewChecklist(), (QStringList{u"Migrations run twice"_s, u"Flags default off"_s}));
    EXPECT_FALSE(context->hasChanges());
    settle();
    EXPECT_EQ(checklist.addButton()->title(), u"Add a check"_s);
    EXPECT_FALSE(checklist.hint()->isVisibleTo(&host));

    ASSERT_EQ(checklist.rows().size(), 2);
    clickSide(checklist.rows()[0]->itemButton());
    settle();
    EXPECT_EQ(record->tickedItems(), QStringList{u"Migrations run twice"_s});
    ASSERT_EQ(checklist.rows().size(), 2);
    EXPECT_TRUE(checklist.rows()[0]->isTicked());
    EXPECT_FALSE(screen.rules().canMerge()) << "one check is still open";

    // Another change of the repository ticked the same text: its tick stays.
    auto* other = context->insert(ModelObject::make<ReviewRecord>(u"PR_13"_s, head));
    // The checklist belongs to the repository and ticks belong to a change's own record, so both
    // records can hold a tick for the same text.
    other->setTickedItems({u"Migrations run twice"_s});
    // Removing the check takes it off the shared list and clears the tick in this change's record,
    // but does not reach into the other record.
    clickSide(checklist.rows()[0]->removeButton());
    settle();
    EXPECT_EQ(remote->reviewChecklist(), QStringList{u"Flags default off"_s});
    EXPECT_TRUE(record->tickedItems().isEmpty());
    EXPECT_EQ(other->tickedItems(), QStringList{u"Migrations run twice"_s});
    // The other record was inserted without a save of its own, so this also shows that the removal
    // saved everything waiting in the context.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(GateSideTest, CommitMessagesStayHiddenUntilAskedFor)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The second commit has no date, so its row leaves the age out instead of showing an empty
    // one.
    inputs.subject.commits = {{u"0123456789abcdef"_s, u"Keep the session"_s, now.addSecs(-3 * 3600)},
                              {u"fedcba9876543210"_s, u"Tidy"_s, std::nullopt}};
    GateViewState& screen = makeState();
    CommitsSection commits(screen, *actions, &host);
    host.show();
    // Ids are cut to seven characters. While the messages are hidden, a row holds no text for them
    // at all.
    EXPECT_EQ(commits.rowTexts(), (QList<QStringList>{{u"0123456"_s, u"3h ago"_s}, {u"fedcba9"_s}}));
    EXPECT_TRUE(commits.hiddenNotice()->isVisibleTo(&host));
    EXPECT_EQ(commits.toggleButton()->title(), u"Show the messages"_s);

    clickSide(commits.toggleButton());
    settle();
    EXPECT_TRUE(screen.showCommits());
    // The message comes last in its row, so the undated commit now has two texts and the other one
    // three.
    EXPECT_EQ(commits.rowTexts(),
              (QList<QStringList>{{u"0123456"_s, u"3h ago"_s, u"Keep the session"_s}, {u"fedcba9"_s, u"Tidy"_s}}));
    EXPECT_FALSE(commits.hiddenNotice()->isVisibleTo(&host));
    EXPECT_EQ(commits.toggleButton()->title(), u"Hide the messages"_s);
}

// The cooling-off line keeps the dark theme's red while it holds the merge,
// in the light theme too, and the secondary ink once it is past.
TEST_F(GateSideTest, TheCoolingLineIsRedOnlyWhileItHoldsTheMerge)
{
    // With the light look in force, a red taken from the current theme would differ from the one
    // expected below.
    LookScope::set(&host, Look{Palette::lightTavrin(), Theme::light, 1.0});
    inputs.coolingHours = 72;
    GateViewState& screen = makeState();
    CoolingSection cooling(screen, *actions, &host);
    // Two days are 48 hours, short of the 72 that open the merge but past the 24 set further down.
    EXPECT_EQ(cooling.line()->text(), u"Opened 2 days ago. Merge opens at 72 hours \u2014 you can read it now."_s);
    EXPECT_EQ(cooling.line()->colour(), themeRed(Theme::dark));
    inputs.coolingHours = 24;
    // The line is read straight after this call, so the section has to take up new inputs at once,
    // without waiting for events.
    screen.setInputs(inputs);
    EXPECT_EQ(cooling.line()->text(), u"Opened 2 days ago, past the 24-hour mark."_s);
    EXPECT_EQ(cooling.line()->colour(), Palette::lightTavrin().ink2);
}

} // namespace
