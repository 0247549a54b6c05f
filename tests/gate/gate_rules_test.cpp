/*
 * Checks the merge rules as plain values: a change that passes them all is altered case by case,
 * then asked whether it can merge and what its status line says. Cases that break two rules at
 * once also fix which message wins. Other tests feed the counts from a reading record, walk the
 * cooling time and the age text across their edges, and order the branches offered as a new base.
 * The time is passed in, so results do not follow the machine's clock or zone.
 */
#include "gate/gate_rules.h"

#include "model/review_record.h"

#include "platform/calendar.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Cooling and age cases are offsets from this instant, which keeps their arithmetic exact.
const QDateTime opened = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// An open change on GitHub, read in full and ready to merge.
GateRules readyRules()
{
    // Fields left alone here, such as the checklist, the cooling hours and the unpushed count,
    // keep their defaults, and the "ready" case relies on those defaults holding nothing back.
    GateRules rules;
    rules.subject = {.number = 7,
                     .nodeID = u"PR_7"_s,
                     .title = u"Fix"_s,
                     .headRefOid = u"abc1234def"_s,
                     .headRefName = u"feature"_s,
                     .baseRefName = u"main"_s,
                     .mergeable = MergeableState::mergeable,
                     .createdAt = opened};
    rules.fileCount = 3;
    rules.readCount = 3;
    rules.isTicked = [](const QString&) { return true; };
    rules.now = opened.addDays(2);
    return rules;
}

Calendar utc()
{
    // Fixed zone and language, since the status line prints dates such as "Mar 3", whose day and
    // month name depend on both.
    return Calendar(u"UTC"_s, u"en_US"_s);
}

} // namespace

TEST(GateRules, MergeOpensOnlyWhenEveryRuleHolds)
{
    struct Case {
        const char* name;
        std::function<void(GateRules&)> change;
        bool canMerge;
        QString status;
    };
    // Rows that break two rules fix the order of the messages: missing files come before a draft,
    // a conflict before unread files, and a failing check before unticked items. A surplus of
    // reads, 7 for 5 files, counts as nothing left to read.
    const QList<Case> cases = {
        {"ready", [](GateRules&) {}, true, u"Read recorded at abc1234. Merge is open."_s},
        {"checks running do not hold it back", [](GateRules& r) { r.checksState = CIState::running; }, true,
         u"Read recorded at abc1234. Merge is open."_s},
        {"draft", [](GateRules& r) { r.subject.isDraft = true; }, false,
         u"Still a draft. Read it now; merging waits until it is marked ready."_s},
        {"unread file", [](GateRules& r) { r.readCount = 2; }, false, u"One file still to read."_s},
        {"unread files", [](GateRules& r) { r.fileCount = 5, r.readCount = 2; }, false, u"3 files still to read."_s},
        {"more read keys than files", [](GateRules& r) { r.fileCount = 5, r.readCount = 7; }, true,
         u"Read recorded at abc1234. Merge is open."_s},
        {"no files on GitLab",
         [](GateRules& r) {
             // Zero of zero read must not pass as read in full: an empty file list keeps the merge
             // shut.
             r.fileCount = 0, r.readCount = 0;
             r.subject.provider = Provider::gitlab;
         },
         false, u"Nothing came back from GitLab for this one."_s},
        {"checklist item unticked",
         [](GateRules& r) {
             r.checklist = {u"tests"_s, u"docs"_s};
             // Ticks "tests" alone, so "docs" is the one item left.
             r.isTicked = [](const QString& item) { return item == u"tests"_s; };
         },
         false, u"One checklist item left."_s},
        {"two checklist items, nothing to say they are ticked",
         [](GateRules& r) {
             r.checklist = {u"tests"_s, u"docs"_s};
             // Calling an empty std::function throws, so the rules have to test for it first;
             // without an answer, both items count as unticked.
             r.isTicked = nullptr;
         },
         false, u"2 checklist items left."_s},
        {"cooling", [](GateRules& r) { r.coolingHours = 24, r.now = opened.addSecs(3 * 3600); }, false,
         u"Too fresh \u2014 this one came in 3 hours ago."_s},
        {"cooling ends at the hour", [](GateRules& r) { r.coolingHours = 24, r.now = opened.addSecs(24 * 3600); }, true,
         u"Read recorded at abc1234. Merge is open."_s},
        {"conflicts", [](GateRules& r) { r.subject.mergeable = MergeableState::conflicting, r.readCount = 1; }, false,
         u"This conflicts with main. Open in Code, then Update from main in the GIT tab to resolve it."_s},
        {"conflicts with one unpushed commit",
         [](GateRules& r) { r.subject.mergeable = MergeableState::conflicting, r.unpushed = 1; }, false,
         u"This computer has 1 commit on feature that GitHub hasn't seen \u2014 your update from main, if you "
         "resolved the conflicts. Push, and GitHub checks the merge again."_s},
        {"conflicts with three unpushed commits",
         [](GateRules& r) { r.subject.mergeable = MergeableState::conflicting, r.unpushed = 3; }, false,
         u"This computer has 3 commits on feature that GitHub hasn't seen \u2014 your update from main, if you "
         "resolved the conflicts. Push, and GitHub checks the merge again."_s},
        {"mergeability unknown", [](GateRules& r) { r.subject.mergeable = MergeableState::unknown; }, false,
         u"GitHub is still working out whether this merges."_s},
        {"failed check without a name", [](GateRules& r) { r.checksState = CIState::failed; }, false,
         u"A check is failing at abc1234. Merge opens when the checks pass."_s},
        {"failed check before unticked items",
         [](GateRules& r) {
             r.checksState = CIState::failed, r.failingCheck = u"lint"_s;
             r.checklist = {u"tests"_s};
             r.isTicked = [](const QString&) { return false; };
         },
         false, u"lint is failing at abc1234. Merge opens when the checks pass."_s},
        {"a draft with no files names the files", [](GateRules& r) { r.subject.isDraft = true, r.fileCount = 0; },
         false, u"Nothing came back from GitHub for this one."_s},
        {"merged, read in full",
         [](GateRules& r) {
             // All files are read and nothing conflicts, yet a finished change can never merge
             // again; the line turns to how it ended and how much was read.
             r.subject.finish = GateSubject::Finish{true, QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC)};
         },
         false, u"Merged on Mar 3. You have read all of it."_s},
        {"closed, partly read",
         [](GateRules& r) {
             r.subject.finish = GateSubject::Finish{false, std::nullopt};
             r.fileCount = 5, r.readCount = 2;
         },
         false, u"Closed without merging. 2 of 5 files read."_s},
        {"merged without a date or files",
         [](GateRules& r) {
             // The counts match at 0 of 0, but the line must give the numbers and not claim that
             // all of it was read.
             r.subject.finish = GateSubject::Finish{true, std::nullopt};
             r.fileCount = 0, r.readCount = 0;
         },
         false, u"Merged. 0 of 0 files read."_s},
    };
    for (const Case& c : cases) {
        // Fresh rules for each case, so one case's change cannot leak into the next.
        GateRules rules = readyRules();
        c.change(rules);
        EXPECT_EQ(rules.canMerge(), c.canMerge) << c.name;
        EXPECT_EQ(rules.statusLine(utc()), c.status) << c.name;
    }
}

// Keys of files that left the change stay in the record; they must not make
// up for a current file still unread.
TEST(GateRules, ReadKeysOfFilesThatLeftTheChangeNeverOpenTheMerge)
{
    // The adjacent literals join into one key, a prefix followed by the path, such as aaasrc/a.c.
    const QStringList files = {u"aaa"
                               "src/a.c"_s,
                               u"bbb"
                               "src/b.c"_s};
    // Three keys for two files, so a bare count would open the merge. Only the first matches:
    // gone.c is no longer in the change, and src/b.c was recorded under another prefix.
    const QStringList recorded = {u"aaa"
                                  "src/a.c"_s,
                                  u"old"
                                  "src/gone.c"_s,
                                  u"older"
                                  "src/b.c"_s};
    GateRules rules = readyRules();
    rules.fileCount = files.size();
    const auto record = ModelObject::make<ReviewRecord>(u"PR_7"_s, u"abc1234def"_s);
    record->setReadFileIDs(recorded);
    rules.readCount = record->readCount(files);
    EXPECT_EQ(rules.readCount, 1);
    EXPECT_FALSE(rules.canMerge());
    EXPECT_EQ(rules.statusLine(utc()), u"One file still to read."_s);

    // Adds the missing key and repeats one already there. The record now lists five keys, two of
    // them equal, and the count must be 2: current files found, not keys matched.
    record->setReadFileIDs(recorded + QStringList{u"bbb"
                                                  "src/b.c"_s,
                                                  u"aaa"
                                                  "src/a.c"_s});
    rules.readCount = record->readCount(files);
    EXPECT_EQ(rules.readCount, 2);
    EXPECT_TRUE(rules.canMerge());
}

TEST(GateRules, CoolingLineAndAge)
{
    GateRules rules = readyRules();
    rules.coolingHours = 24;
    // 30 hours is 1.25 days, which the line rounds to 1 day; the cooling check itself works in
    // hours.
    rules.now = opened.addSecs(30 * 3600);
    EXPECT_FALSE(rules.isCooling());
    EXPECT_EQ(rules.coolingLine(), u"Opened 1 day ago, past the 24-hour mark."_s);
    rules.now = opened.addSecs(3 * 3600);
    EXPECT_TRUE(rules.isCooling());
    EXPECT_EQ(rules.coolingLine(), u"Opened 3 hours ago. Merge opens at 24 hours \u2014 you can read it now."_s);
    // Would round to 24 hours as text, but the wait is measured on the exact time, so the gate is
    // still cooling.
    rules.now = opened.addSecs(qint64(23.9 * 3600));
    EXPECT_TRUE(rules.isCooling());
    // Zero hours turns the wait off. The hours are then put back to 24, so that the finish alone
    // has to end the cooling in the last check.
    rules.coolingHours = 0;
    EXPECT_FALSE(rules.isCooling());
    rules.coolingHours = 24;
    rules.subject.finish = GateSubject::Finish{true, std::nullopt};
    EXPECT_FALSE(rules.isCooling());

    struct Age {
        qint64 seconds;
        QString text;
    };
    // Halves round up: 89 seconds give 1 minute and 90 give 2. The unit is chosen before rounding,
    // so 59.5 minutes read "60 minutes" and 23.5 hours "24 hours". From a day on it counts days:
    // 35:59 hours round down to 1 and 36 up to 2. Zero and negative ages, as from a clock that
    // runs behind, show 1 minute.
    const QList<Age> ages = {
        {-60, u"1 minute"_s},
        {0, u"1 minute"_s},
        {89, u"1 minute"_s},
        {90, u"2 minutes"_s},
        {59 * 60 + 30, u"60 minutes"_s},
        {3600 + 29 * 60, u"1 hour"_s},
        {23 * 3600 + 30 * 60, u"24 hours"_s},
        {35 * 3600 + 59 * 60, u"1 day"_s},
        {36 * 3600, u"2 days"_s},
    };
    for (const Age& age : ages)
        EXPECT_EQ(rules.subject.ageText(opened.addSecs(age.seconds)), age.text) << age.seconds;
}

TEST(GateSubject, RetargetCandidatesPutDefaultBranchesFirst)
{
    GateSubject subject;
    subject.headRefName = u"feature"_s;
    subject.baseRefName = u"develop"_s;
    // The change's own branch and its current base drop out, and the flagged main and release move
    // ahead of the rest. Develop stays because names are compared with their case, so it is not
    // the base develop.
    const QList<BranchSummary> branches = {
        {u"feature"_s}, {u"main"_s, true}, {u"develop"_s}, {u"Develop"_s}, {u"release"_s, true}};
    EXPECT_EQ(subject.retargetCandidates(branches), (QStringList{u"main"_s, u"release"_s, u"Develop"_s}));
}
