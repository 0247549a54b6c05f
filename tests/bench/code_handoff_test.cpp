#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/tavrin_link.h"
#include "app/tavrin_scene_root.h"
#include "bench/bench_screens.h"
#include "bench/code_handoff.h"
#include "bench/code_link_prompt.h"
#include "platform/defaults.h"
#include "platform/log_ring.h"
#include "support/wait_until.h"
#include "ui/accent_button.h"
#include "ui/modal_shell.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CodeHandoffTest : public testing::Test {
protected:
    CodeHandoffTest() { LogRing::install(); }

    std::unique_ptr<CodeHandoff> makeHandoff()
    {
        return std::make_unique<CodeHandoff>(state, [this](const QString& text) { notes.append(text); });
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    AppState state{wide, std::nullopt, std::nullopt};
    QStringList notes;
};

AppState::CodeRequest handOff(const QString& title)
{
    AgentHandoff::Brief brief;
    brief.title = title;
    brief.branch = QStringLiteral("feature/glaze");
    return AppState::CodeRequest{QStringLiteral("acme/widgets"), std::nullopt, std::nullopt, std::nullopt, brief};
}

} // namespace

TEST_F(CodeHandoffTest, EveryRequestIsConsumedOnceAndSaidHonestly)
{
    auto handoff = makeHandoff();
    struct Case {
        const char* name;
        std::function<void()> place;
        std::function<bool()> cleared;
        QString note;
    };
    const Case cases[] = {
        {"a repository and branch",
         [this] {
             state.setCodeRequest(AppState::CodeRequest{"acme/widgets", QStringLiteral("main")});
         },
         [this] { return !state.codeRequest(); },
         "Tavrin was asked to open acme/widgets on main in Code, but the code section is not built yet, so nothing "
         "was opened."},
        {"a folder", [this] { state.setFolderRequest(QUrl::fromLocalFile("/srv/kiln")); },
         [this] { return !state.folderRequest(); },
         "Tavrin was asked to open the folder /srv/kiln, but the code section is not built yet, so nothing was "
         "opened."},
        {"a checkout", [this] { state.setCodeCheckoutRequest(QStringLiteral("/srv/kiln-wt")); },
         [this] { return !state.codeCheckoutRequest(); },
         "Tavrin was asked to show the checkout /srv/kiln-wt, but the code section is not built yet, so nothing was "
         "opened."},
        {"a merged branch",
         [this] {
             state.setMergedBranch(AppState::MergedBranch{"acme/widgets", "feature/glaze", "abc123", "ref"});
         },
         [this] { return !state.mergedBranch(); },
         "feature/glaze was merged; the code section is not built yet, so its worktree is left as it is."},
        {"a file", [this] { state.setFileRequest(FileRequest{QUrl::fromLocalFile("/srv/kiln/a.txt")}); },
         [this] { return !state.fileRequest(); },
         "Tavrin was asked to open the file /srv/kiln/a.txt, but the code section is not built yet, so nothing was "
         "opened."},
    };
    for (const Case& c : cases) {
        notes.clear();
        c.place();
        EXPECT_TRUE(c.cleared()) << c.name;
        EXPECT_EQ(notes, QStringList{c.note}) << c.name;
    }
}

TEST_F(CodeHandoffTest, AHandOverTakesTheCoverDownAndLogsWhyTheTaskWasNotHandedOver)
{
    auto handoff = makeHandoff();
    state.showHandover(QStringLiteral("Glaze the tiles"));
    ASSERT_TRUE(state.handingOver().has_value());
    state.setCodeRequest(handOff(QStringLiteral("Glaze the tiles")));
    EXPECT_EQ(state.handingOver(), std::nullopt);
    EXPECT_EQ(state.codeRequest(), std::nullopt);
    EXPECT_EQ(notes, QStringList{QStringLiteral("\u201CGlaze the tiles\u201D was not handed to an agent: the code "
                                                "section is not built yet.")});
    const QList<LogRing::Line> lines = LogRing::lines();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const LogRing::Line& line) {
        return line.category == QStringLiteral("handoff") && line.level == LogRing::Level::Error &&
               line.message.contains(QStringLiteral("Not handed over")) &&
               line.message.contains(QStringLiteral("Glaze the tiles"));
    }));
}

TEST_F(CodeHandoffTest, RequestsPlacedBeforeTheViewAreCarriedOutWhenItComes)
{
    state.setCodeRequest(AppState::CodeRequest{QStringLiteral("acme/widgets")});
    state.setFolderRequest(QUrl::fromLocalFile(QStringLiteral("/srv/kiln")));
    state.setCodeCheckoutRequest(QStringLiteral("/srv/kiln-wt"));
    state.setFileRequest(FileRequest{QUrl::fromLocalFile(QStringLiteral("/srv/kiln/a.txt"))});
    state.setMergedBranch(AppState::MergedBranch{QStringLiteral("acme/widgets"), QStringLiteral("old")});
    auto handoff = makeHandoff();
    EXPECT_EQ(notes.size(), 4);
    EXPECT_FALSE(state.codeRequest() || state.folderRequest() || state.codeCheckoutRequest() || state.fileRequest());
    // A merged branch counts only when it changes.
    EXPECT_TRUE(state.mergedBranch().has_value());
}

TEST_F(CodeHandoffTest, ACodeLinkAsksFirstAndOpensOnlyWhenConfirmed)
{
    auto handoff = makeHandoff();
    QWidget layer;
    layer.resize(720, 480);
    layer.show();
    CodeLinkPrompt prompt(state, layer);

    // Declined three ways: nothing reaches the code section.
    const std::function<void(ModalShell&)> declines[] = {
        [](ModalShell& shell) {
            QTest::mouseClick(shell.findChild<QuietButton*>(QStringLiteral("declineCodeLink")), Qt::LeftButton);
        },
        [](ModalShell& shell) { QTest::keyClick(&shell, Qt::Key_Escape); },
        [](ModalShell& shell) { shell.dismiss(); },
    };
    for (const auto& decline : declines) {
        state.openLink(TavrinLink::code(QStringLiteral("acme/widgets"), QStringLiteral("feature/glaze")));
        ASSERT_NE(prompt.shell(), nullptr);
        EXPECT_EQ(prompt.shell()->findChild<StyledLabel*>(QStringLiteral("codeLinkQuestion"))->text(),
                  CodeLinkPrompt::question(QStringLiteral("acme/widgets"), QStringLiteral("feature/glaze")));
        decline(*prompt.shell());
        EXPECT_EQ(state.pendingCodeLink(), std::nullopt);
    }
    EXPECT_EQ(prompt.shell(), nullptr);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(state.benchSection(), BenchSection::planning);

    state.openLink(TavrinLink::code(QStringLiteral("acme/widgets")));
    QTest::mouseClick(prompt.shell()->findChild<AccentButton*>(QStringLiteral("confirmCodeLink")), Qt::LeftButton);
    EXPECT_EQ(state.pendingCodeLink(), std::nullopt);
    EXPECT_EQ(state.benchSection(), BenchSection::code);
    EXPECT_EQ(notes, QStringList{QStringLiteral("Tavrin was asked to open acme/widgets in Code, but the code section "
                                                "is not built yet, so nothing was opened.")});
}

TEST_F(CodeHandoffTest, RendersTheQuestion)
{
    QWidget layer;
    TavrinSceneRoot root(layer, wide);
    layer.resize(720, 420);
    layer.show();
    CodeLinkPrompt prompt(state, layer);
    state.openLink(TavrinLink::code(QStringLiteral("acme/widgets"), QStringLiteral("feature/glaze")));
    renderBenchScreens(layer, wide, QStringLiteral("code-link-prompt"));
}
