/*
 * Pins the wording shown for git state: kind letters and descriptions, the banner and its buttons,
 * confirmation questions, the commit on offer, file names and the ahead/behind distance. The tests
 * hand in-memory values straight to GitPanelTexts, with no repository and no widget. Whole strings
 * are compared nearly throughout, so rewording a text or changing its plural means changing it
 * here too. The commit test is the one that covers a decision as well as words: it runs a table of
 * states through the offer and, where none is made, through the refusal.
 */
#include "codeview/git_panel_texts.h"

#include "platform/file_name_bytes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Case = GitChange::Kind::Case;
using Kind = GitPanelTexts::CommitOffer::Kind;

// Leaves the optional middle field empty, since the texts under test need just a path and a kind.
GitChange textsChange(const QString& path, Case kind)
{
    return {path, std::nullopt, GitChange::Kind{kind}};
}

TEST(GitPanelTexts, ConflictCodesAreDescribedByTheWholeCode)
{
    // Both letters count: DU and UD hold the same pair and mean opposite things, while AU and UA
    // share one text. The last two rows cover the fallback, where a lone U and the unlisted XY get
    // the bare word.
    const std::pair<const char*, const char*> cases[] = {{"UU", "Conflict: changed on both sides"},
                                                         {"AA", "Conflict: added on both sides"},
                                                         {"DU", "Conflict: deleted here, changed there"},
                                                         {"UD", "Conflict: changed here, deleted there"},
                                                         {"AU", "Conflict: added on one side"},
                                                         {"UA", "Conflict: added on one side"},
                                                         {"DD", "Conflict: deleted on both sides"},
                                                         {"U", "Conflict"},
                                                         {"XY", "Conflict"}};
    for (const auto& [code, description] : cases) {
        const auto kind = GitChange::Kind::conflict(QString::fromLatin1(code));
        EXPECT_EQ(GitPanelTexts::kindDescription(kind), QString::fromUtf8(description)) << code;
        // The letter doesn't depend on the code; even the fallback rows get the exclamation mark.
        EXPECT_EQ(GitPanelTexts::kindLetter(kind), u"!"_s);
    }
}

TEST(GitPanelTexts, TheBannerFollowsTheKindAndTheConflictsLeft)
{
    EXPECT_EQ(GitPanelTexts::bannerTitle(GitOperation::Kind::cherryPick), u"CHERRY-PICKING"_s);
    EXPECT_EQ(GitPanelTexts::abortButton(GitOperation::Kind::cherryPick), u"Abort Cherry-Pick"_s);
    EXPECT_EQ(GitPanelTexts::abortButton(GitOperation::Kind::revert), u"Abort Revert"_s);
    // The count picks noun and verb together, "3 files are" against "1 file is"; the instructions
    // after it stay the same.
    EXPECT_EQ(GitPanelTexts::bannerExplanation(GitOperation::Kind::merge, 3),
              u"3 files are in conflict. Open each, choose what to keep, save, and mark it resolved."_s);
    EXPECT_EQ(GitPanelTexts::bannerExplanation(GitOperation::Kind::merge, 1),
              u"1 file is in conflict. Open each, choose what to keep, save, and mark it resolved."_s);
    // Zero conflicts isn't worded as a count. It switches to another sentence, which names the
    // operation to be finished.
    EXPECT_EQ(GitPanelTexts::bannerExplanation(GitOperation::Kind::cherryPick, 0),
              u"Every conflict is resolved. Continue to finish the cherry-pick."_s);
    const GitPanelTexts::Question abort = GitPanelTexts::abortQuestion(GitOperation::Kind::cherryPick);
    EXPECT_EQ(abort.title, u"Abort the cherry-pick?"_s);
    EXPECT_EQ(abort.action, u"Abort Cherry-Pick"_s);
}

TEST(GitPanelTexts, TheDiscardQuestionCountsEditsAndNewFilesApart)
{
    const GitPanelTexts::Question one = GitPanelTexts::discardQuestion({textsChange(u"src/a.c"_s, Case::modified)});
    // A single change is named without its folder, so src/a.c reads a.c; several changes are
    // counted instead.
    EXPECT_EQ(one.title, u"Discard the changes to a.c?"_s);
    EXPECT_EQ(one.message, u"Edits to 1 file go back to the last staged or committed version. That can't be undone."_s);
    EXPECT_EQ(one.action, u"Discard Changes"_s);

    // A deleted file counts as an edit, because it too comes back from git. Modified plus deleted
    // gives "2 files", the untracked one is counted apart, and the title adds up all 3.
    const GitPanelTexts::Question mixed =
        GitPanelTexts::discardQuestion({textsChange(u"a"_s, Case::modified), textsChange(u"b"_s, Case::deleted),
                                        textsChange(u"c"_s, Case::untracked)});
    EXPECT_EQ(mixed.title, u"Discard 3 changes?"_s);
    EXPECT_EQ(mixed.message, u"Edits to 2 files go back to the last staged or committed version. That can't be "
                             u"undone. 1 new file goes to the Trash."_s);
    EXPECT_EQ(mixed.action, u"Discard 3 Changes"_s);

    // With new files alone, the sentence about edits drops out along with its warning that they
    // can't be undone.
    EXPECT_EQ(
        GitPanelTexts::discardQuestion({textsChange(u"x"_s, Case::untracked), textsChange(u"y"_s, Case::untracked)})
            .message,
        u"2 new files go to the Trash."_s);
    EXPECT_EQ(GitPanelTexts::markersQuestion(u"src/a.c"_s, 2).message,
              u"2 conflicts are still marked with <<<<<<< in the file. Marking it resolved stages it with the "
              u"markers in."_s);
}

TEST(GitPanelTexts, TheCommitOfferedIsTheFirstRuleThatHolds)
{
    const GitChange change = textsChange(u"a"_s, Case::modified);
    const GitOperation merge{GitOperation::Kind::merge, std::nullopt};
    const GitOperation rebase{GitOperation::Kind::rebase, std::nullopt};
    // Rows differ by one condition at a time to fix the precedence. A conflict beats a staged
    // change with a message, and staged beats unstaged. A merge may be committed with nothing
    // staged, and even without a message; a rebase gets no such exception.
    const struct {
        const char* name;
        GitState state;
        QString message;
        std::optional<Kind> offered;
        // Empty where an offer is expected, as the refusal is compared just when there is none.
        const char* refusal;
    } cases[] = {
        {"conflict", {.staged = {change}, .conflicted = {change}}, u"m"_s, std::nullopt, "Resolve the conflicts first"},
        {"no message", {.staged = {change}}, QString(), std::nullopt, "Write a message first"},
        {"staged", {.staged = {change}, .unstaged = {change}}, u"m"_s, Kind::staged, ""},
        {"only unstaged", {.unstaged = {change}}, u"m"_s, Kind::everything, ""},
        {"clean", {}, u"m"_s, std::nullopt, "Nothing to commit"},
        {"merge with message", {.operation = merge}, u"m"_s, Kind::staged, ""},
        {"merge without", {.operation = merge}, QString(), Kind::merge, ""},
        {"rebase without", {.operation = rebase}, QString(), std::nullopt, "Write a message first"},
    };
    for (const auto& each : cases) {
        // The offer depends on state and message, the refusal on the state alone. So a staged
        // change that gets no offer is explained by the missing message.
        const auto offer = GitPanelTexts::commitOffer(each.state, each.message);
        // Reduces the offer to its optional kind, so that "no offer" compares equal to the row's
        // nullopt.
        EXPECT_EQ(offer ? std::optional(offer->kind) : std::nullopt, each.offered) << each.name;
        if (!offer) {
            EXPECT_EQ(GitPanelTexts::commitRefusal(each.state), QString::fromUtf8(each.refusal)) << each.name;
        }
    }
}

TEST(GitPanelTexts, ABisectIsEndedRatherThanAborted)
{
    EXPECT_EQ(GitPanelTexts::bannerTitle(GitOperation::Kind::bisect), u"BISECTING"_s);
    EXPECT_EQ(GitPanelTexts::abortButton(GitOperation::Kind::bisect), u"End Bisect"_s);
    // A bisect keeps its own explanation at zero conflicts. Only the command's name is checked,
    // which leaves the rest of the sentence free.
    EXPECT_TRUE(GitPanelTexts::bannerExplanation(GitOperation::Kind::bisect, 0).contains(u"git bisect"_s));
    EXPECT_EQ(GitPanelTexts::abortQuestion(GitOperation::Kind::bisect).title, u"End the bisect?"_s);
}

TEST(GitPanelTexts, NamesShowTheirBytesThatAreNotUtf8)
{
    // The pair c3 a9 is valid UTF-8 for é and must stay a letter; ff and the lone e9 are not valid
    // and must show as escapes.
    const QString path = FileNameBytes::text("caf\xc3\xa9 \xff/lat\xe9.txt");
    // The doubled backslash is C++ quoting: the text shown has a single backslash followed by xe9.
    EXPECT_EQ(GitPanelTexts::fileName(path), u"lat\\xe9.txt"_s);
    EXPECT_EQ(GitPanelTexts::folderOf(path), u"caf\u00e9 \\xff"_s);
}

TEST(GitPanelTexts, TheDistanceNamesOnlyWhatIsOff)
{
    GitState state{.branch = u"main"_s, .upstream = u"origin/main"_s, .ahead = 2, .behind = 3};
    // Behind comes before ahead, and a side at zero vanishes with its arrow.
    EXPECT_EQ(GitPanelTexts::distance(state), u"↓3 ↑2"_s);
    state.behind = 0;
    EXPECT_EQ(GitPanelTexts::distance(state), u"↑2"_s);
    state.ahead = 0;
    EXPECT_EQ(GitPanelTexts::distance(state), QString());
    // Assigns a whole new state, so the upstream is gone too. Without one there is nothing to
    // measure against, and ahead = 4 shows no text.
    state = {.ahead = 4};
    EXPECT_EQ(GitPanelTexts::distance(state), QString());
}

} // namespace
