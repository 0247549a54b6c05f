#include "app/save_before_quit.h"
#include "app/tavrin_app_delegate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Edits over real files: saving writes the edited text, a draft goes into a
// drafts folder, as the code workspace and the single-file windows will do.
class QuitWithUnsavedWork : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("drafts"))); }
    void TearDown() override
    {
        SaveBeforeQuit::codeTabs = nullptr;
        SaveBeforeQuit::fileWindows = nullptr;
        TavrinAppDelegate::busyTerminalAgents = nullptr;
        TavrinAppDelegate::busyHeadlessAgents = nullptr;
        TavrinAppDelegate::runningTerminalPrograms = nullptr;
    }

    UnsavedEdit edit(const QString& name, UnsavedEdit::Place place, bool saveWorks = true)
    {
        const QString path = dir.filePath(name);
        write(path, "on disk");
        return {.place = place,
                .path = path,
                .reveal = [this, name] { revealed.append(name); },
                .save = [path, saveWorks] { return saveWorks && write(path, "edited"); },
                .keepDraft = [this, name] { write(dir.filePath(QStringLiteral("drafts/") + name), "edited"); }};
    }

    static bool write(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
    QByteArray read(const QString& relative) const
    {
        QFile file(dir.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Answers in order and records what was asked; a question beyond the
    // answers given is a cancel.
    SaveQuestion answering(QList<SaveAnswer> answers)
    {
        return [this, answers](const SavePrompt& prompt) mutable {
            asked.append(prompt);
            return answers.isEmpty() ? SaveAnswer::cancel : answers.takeFirst();
        };
    }

    QTemporaryDir dir;
    QStringList revealed;
    QList<SavePrompt> asked;
};

TEST_F(QuitWithUnsavedWork, NothingUnsavedQuitsWithoutAQuestion)
{
    EXPECT_TRUE(saveBeforeQuit(answering({})));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(QuitWithUnsavedWork, DontSaveSaveDontSaveKeepsADraftSavesOneAndQuits)
{
    const QList<UnsavedEdit> tabs{edit(QStringLiteral("a.txt"), UnsavedEdit::Place::codeTab),
                                  edit(QStringLiteral("b.txt"), UnsavedEdit::Place::codeTab)};
    const QList<UnsavedEdit> windows{edit(QStringLiteral("c.txt"), UnsavedEdit::Place::fileWindow)};
    SaveBeforeQuit::codeTabs = [tabs] { return tabs; };
    SaveBeforeQuit::fileWindows = [windows] { return windows; };

    EXPECT_TRUE(saveBeforeQuit(answering({SaveAnswer::dontSave, SaveAnswer::save, SaveAnswer::dontSave})));
    EXPECT_EQ(read(QStringLiteral("a.txt")), "on disk");
    EXPECT_EQ(read(QStringLiteral("drafts/a.txt")), "edited");
    EXPECT_EQ(read(QStringLiteral("b.txt")), "edited");
    EXPECT_EQ(read(QStringLiteral("c.txt")), "on disk");
    EXPECT_EQ(revealed, (QStringList{"a.txt", "b.txt", "c.txt"}));
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].message, QStringLiteral("Save your changes to a.txt?"));
    EXPECT_EQ(asked[0].informativeText, QStringLiteral("They are in the Code tab and not yet on disk."));
    EXPECT_EQ(asked[2].informativeText, QStringLiteral("They are only in this window until you do."));
}

TEST_F(QuitWithUnsavedWork, CancelOnTheFirstStopsWithNothingWrittenAndNoFurtherQuestion)
{
    const QList<UnsavedEdit> tabs{edit(QStringLiteral("a.txt"), UnsavedEdit::Place::codeTab),
                                  edit(QStringLiteral("b.txt"), UnsavedEdit::Place::codeTab)};
    const QList<UnsavedEdit> windows{edit(QStringLiteral("c.txt"), UnsavedEdit::Place::fileWindow)};
    SaveBeforeQuit::codeTabs = [tabs] { return tabs; };
    SaveBeforeQuit::fileWindows = [windows] { return windows; };
    TavrinAppDelegate::busyTerminalAgents = [] { return QStringList{QStringLiteral("Claude Code in a is working")}; };
    bool agentsAsked = false;

    EXPECT_FALSE(TavrinAppDelegate::confirmQuit({.askToSave = answering({SaveAnswer::cancel}),
                                                 .confirmAgents = [&](const auto&) { return agentsAsked = true; }}));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(agentsAsked);
    EXPECT_EQ(read(QStringLiteral("a.txt")), "on disk");
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("drafts"))).isEmpty());
}

TEST_F(QuitWithUnsavedWork, AFailedSaveStopsTheQuit)
{
    const QList<UnsavedEdit> tabs{edit(QStringLiteral("a.txt"), UnsavedEdit::Place::codeTab, false),
                                  edit(QStringLiteral("b.txt"), UnsavedEdit::Place::codeTab)};
    EXPECT_FALSE(saveBeforeQuit(tabs, answering({SaveAnswer::save, SaveAnswer::save})));
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(QuitWithUnsavedWork, BusyAgentsAreNamedAndConfirmedAfterTheEdits)
{
    TavrinAppDelegate::busyTerminalAgents = [] { return QStringList{QStringLiteral("Codex in glaze is working")}; };
    TavrinAppDelegate::busyHeadlessAgents = [] {
        return QStringList{QStringLiteral("Claude Code in kiln is waiting for you")};
    };
    QList<TavrinAppDelegate::QuitPrompt> prompts;
    auto confirm = [&](bool answer) {
        return TavrinAppDelegate::Questions{.askToSave = answering({}),
                                            .confirmAgents = [&prompts, answer](const auto& prompt) {
                                                prompts.append(prompt);
                                                return answer;
                                            }};
    };
    EXPECT_FALSE(TavrinAppDelegate::confirmQuit(confirm(false)));
    EXPECT_TRUE(TavrinAppDelegate::confirmQuit(confirm(true)));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].message, QStringLiteral("Coding agents are running in 2 checkouts"));
    EXPECT_EQ(prompts[0].informativeText,
              QStringLiteral("Codex in glaze is working.\nClaude Code in kiln is waiting for you.\n\n"
                             "Quitting Tavrin ends them wherever they are. Files already saved stay as they are."));
    const auto one = TavrinAppDelegate::agentsPrompt({QStringLiteral("Codex in glaze is working")});
    EXPECT_EQ(one.message, QStringLiteral("A coding agent is still running"));
    EXPECT_EQ(one.informativeText, QStringLiteral("Codex in glaze is working.\n\nQuitting Tavrin ends it wherever "
                                                  "it is. Files already saved stay as they are."));

    // Agents idle after their turn are not asked about.
    TavrinAppDelegate::busyTerminalAgents = [] { return QStringList(); };
    TavrinAppDelegate::busyHeadlessAgents = [] { return QStringList(); };
    EXPECT_TRUE(TavrinAppDelegate::confirmQuit(confirm(false)));
    EXPECT_EQ(prompts.size(), 2);
}

// Programs running in terminals are asked about after the agents, only when
// there are some, and a Cancel on either question keeps everything running.
struct EndingQuestionsRow {
    const char* name;
    QStringList agents;
    qsizetype programs;
    QList<bool> answers;
    QStringList asked;
    bool quits;

    friend void PrintTo(const EndingQuestionsRow& row, std::ostream* out) { *out << row.name; }
};

class QuitEndingQuestions : public QuitWithUnsavedWork, public testing::WithParamInterface<EndingQuestionsRow> {};

TEST_P(QuitEndingQuestions, TerminalProgramsAreAskedAboutAfterTheAgents)
{
    const EndingQuestionsRow& row = GetParam();
    TavrinAppDelegate::busyTerminalAgents = [&row] { return row.agents; };
    TavrinAppDelegate::runningTerminalPrograms = [&row] { return row.programs; };
    QStringList asked;
    QList<bool> answers = row.answers;
    const auto answer = [&](const TavrinAppDelegate::QuitPrompt& prompt) {
        asked.append(prompt.message);
        return !answers.isEmpty() && answers.takeFirst();
    };
    EXPECT_EQ(TavrinAppDelegate::confirmQuit(
                  {.askToSave = answering({}), .confirmAgents = answer, .confirmPrograms = answer}),
              row.quits);
    EXPECT_EQ(asked, row.asked);
}

const QString oneAgent = QStringLiteral("A coding agent is still running");
const QString oneProgram = QStringLiteral("A program is still running in a terminal");

INSTANTIATE_TEST_SUITE_P(
    Answers, QuitEndingQuestions,
    testing::Values(
        EndingQuestionsRow{"NothingRunning", {}, 0, {}, {}, true},
        EndingQuestionsRow{"OneProgramQuit", {}, 1, {true}, {oneProgram}, true},
        EndingQuestionsRow{"OneProgramCancel", {}, 1, {false}, {oneProgram}, false},
        EndingQuestionsRow{
            "ThreePrograms", {}, 3, {true}, {QStringLiteral("Programs are running in 3 terminals")}, true},
        EndingQuestionsRow{"AgentThenProgram",
                           {QStringLiteral("Codex in glaze is working")},
                           2,
                           {true, true},
                           {oneAgent, QStringLiteral("Programs are running in 2 terminals")},
                           true},
        EndingQuestionsRow{
            "AgentCancelAsksNoMore", {QStringLiteral("Codex in glaze is working")}, 1, {false}, {oneAgent}, false},
        EndingQuestionsRow{
            "AgentAndNoProgram", {QStringLiteral("Codex in glaze is working")}, 0, {true}, {oneAgent}, true}),
    [](const testing::TestParamInfo<EndingQuestionsRow>& info) { return std::string(info.param.name); });

TEST(QuitPrompts, TheProgramsQuestionSaysQuittingEndsThem)
{
    EXPECT_EQ(TavrinAppDelegate::programsPrompt(1).informativeText,
              QStringLiteral("Quitting Tavrin ends it and the shell it runs in."));
    EXPECT_EQ(TavrinAppDelegate::programsPrompt(2).informativeText,
              QStringLiteral("Quitting Tavrin ends them and the shells they run in."));
}

} // namespace
