/*
 * Drives the main pane through a real workspace over a temporary git checkout and checks what a
 * reader would see: the strips around the tab bar, the language tools question, the outside-change
 * banner and the body. Most tests change the workspace (open a file, set a cleanup, tell a notice,
 * write to disk) and then read the pane's widgets, so they check that the pane follows the
 * workspace by itself. Clicks test the way back, from a button to the workspace's state. Work done
 * by git, scans or file watching finishes later and is waited for with waitUntil; checks without a
 * wait require the pane to have changed already.
 */
#include "main_pane_fixture.h"

#include "codeview/cleanup_offer.h"
#include "codeview/code_body_choice.h"
#include "codeview/markdown_view.h"
#include "codeview/outside_change_banner.h"
#include "codeview/tab_bar.h"
#include "editor/diff_editor.h"
#include "editor/diff_editor_view.h"
#include "editor/unified_text_view.h"
#include "support/answered_grants.h"
#include "screenkit/file_preview.h"
#include "screenkit/language_tools_question.h"
#include "support/ink_columns.h"
#include "support/render_screens.h"
#include "support/secret_service_test.h"
#include "ui/accent_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

using namespace Qt::StringLiterals;

namespace {

// Returns the first match, or null when no button has the title or the match is hidden. Visibility
// is judged relative to `inside`, so a button hidden within its strip counts as absent even though
// the widget still exists. Tests rely on that to check that a choice is not offered.
QuietButton* quietButton(const QWidget& inside, const QString& title)
{
    for (QuietButton* each : inside.findChildren<QuietButton*>())
        if (each->title() == title && each->isVisibleTo(&inside))
            return each;
    return nullptr;
}

// Fails language servers at once, so allowing them starts nothing.
LanguageServers::Locate noServers()
{
    // The return type is spelled out because std::unexpected alone would not give the lambda the
    // std::expected type that Locate returns. All arguments are ignored, so the failure is the
    // same for each language and each level of trust.
    return [](const LanguageServerSpec&, const QString&, const std::function<void()>&, RepositoryTrust) {
        return std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>(
            std::unexpected(LanguageToolInstaller::Failure::needsNode()));
    };
}

class CodeMainTest : public MainPaneTest {
protected:
    // Allowing language tools starts none, now or after the servers are made
    // again.
    void noLanguageServers() const
    {
        m_workspace->languageTools().locate = noServers();
        m_workspace->languageTools().servers()->locate = noServers();
    }
};

TEST_F(CodeMainTest, EveryStripShowsAtOnceInItsOrderAboveTheTabBar)
{
    // A CSS file is used because a language server exists for it; without one the question would
    // not appear and the last strip would be missing.
    add({{u"style.css"_s, "a { color: red; }\n"}});
    noLanguageServers();
    // These two requests are meant to fail: one folder is no repository and the other file does
    // not exist. Between them they fill the workspace's problem and notice, which the asserts
    // below require before the strips are compared. The cleanup is set by hand, so no merged
    // branch is needed.
    m_workspace->repositories().addRepository(m_git.path(u"not-a-repository"_s));
    m_workspace->duplicate(u"missing.txt"_s);
    m_workspace->branchWork().setCleanup(
        BranchWork::Cleanup{m_git.path(u"trees/fix-login"_s), u"fix-login"_s, std::nullopt, u"#42"_s});
    open(u"style.css"_s);

    ASSERT_TRUE(m_workspace->problem().has_value());
    ASSERT_TRUE(m_workspace->notice().has_value());
    ASSERT_NE(m_pane->question(), nullptr);
    // The problem and the notice are labels inside their strips, so their parents are listed; the
    // other three are strips themselves. The order matters, since the loop below compares
    // neighbours by position, and the question comes last, below the tab bar.
    const QList<QWidget*> expected{m_pane->problem().parentWidget(), m_pane->notice().parentWidget(),
                                   &m_pane->cleanup(), &m_pane->tabBar(), m_pane->question()};
    EXPECT_EQ(m_pane->shownStrips(), expected);
    EXPECT_EQ(m_pane->problem().text(), *m_workspace->problem());
    EXPECT_EQ(m_pane->notice().text(), *m_workspace->notice());
    EXPECT_EQ(m_pane->cleanup().message(),
              u"#42 is merged. Its worktree, fix-login, can go \u2014 git keeps it if anything in it is uncommitted."_s);
    // Each strip lies below the one before it.
    for (qsizetype index = 1; index < expected.size(); ++index)
        EXPECT_GE(expected.at(index)->y(), expected.at(index - 1)->geometry().bottom());

    // OK and Keep take their strips away.
    click(quietButton(*m_pane->notice().parentWidget(), u"OK"_s));
    click(quietButton(m_pane->cleanup(), u"Keep"_s));
    EXPECT_FALSE(m_workspace->notice().has_value());
    EXPECT_FALSE(m_workspace->branchWork().cleanup().has_value());
    // The problem has no part in either click, so it must remain, along with the tab bar and the
    // unanswered question.
    EXPECT_EQ(m_pane->shownStrips(),
              (QList<QWidget*>{m_pane->problem().parentWidget(), &m_pane->tabBar(), m_pane->question()}));
}

// A notice that needs a sign-in leads to Settings ▸ Connections, as the
// review gate does; any other offers only OK.
TEST_F(CodeMainTest, ANoticeThatNeedsASignInLeadsToConnections)
{
    int opened = 0;
    m_pane->openConnections = [&] { ++opened; };
    QWidget& strip = *m_pane->notice().parentWidget();
    const QString refused = u"The draft pull request for task wasn't opened: Tavrin is not connected to GitHub yet."_s;
    m_workspace->tell(refused, WorkspaceMessages::Lead::connections);
    QuietButton* lead = quietButton(strip, u"Open Settings \u25B8 Connections"_s);
    ASSERT_NE(lead, nullptr);
    // The screens are taken before the click, because following the lead also clears the notice
    // and with it the strip.
    renderScreens(*m_pane, u"code"_s, u"notice-connections"_s);
    click(lead);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(m_workspace->notice().has_value());

    // Told without a lead, the same strip must drop the Connections button it showed a moment ago.
    // A button that is merely hidden satisfies this, as quietButton passes over it.
    m_workspace->tell(u"The draft pull request for task wasn't opened: the forge said no."_s);
    EXPECT_EQ(quietButton(strip, u"Open Settings \u25B8 Connections"_s), nullptr);
    EXPECT_NE(quietButton(strip, u"OK"_s), nullptr);
}

// The answers kept for real, signed with a key from a Secret Service.
class LanguageAnswerTest : public CodeMainTest {
protected:
    // A skip or a fatal failure inside requireSecretService returns only from that function, so it
    // has to be looked for here; otherwise the set-up would go on without a service. The base
    // set-up must run before the rest because it makes the workspace used below.
    void SetUp() override
    {
        requireSecretService();
        if (IsSkipped() || HasFatalFailure())
            return;
        CodeMainTest::SetUp();
        // The trust store is replaced before the file is opened, so the question is asked and
        // answered against the signed grants.
        m_workspace->languageTools().setTrust(LanguageTrust(m_defaults, m_grants));
        noLanguageServers();
        add({{u"style.css"_s, "a { color: red; }\n"}});
        open(u"style.css"_s);
    }

    AnsweredGrants m_grants{freshTestKeychain()};
};

TEST_F(LanguageAnswerTest, EitherAnswerIsStoredForTheRepositoryAndTheQuestionGoes)
{
    struct Case {
        const char* name;
        QString button;
        LanguageTrust::Answer answer;
    };
    for (const Case& each : {Case{"not now", u"Not now"_s, LanguageTrust::Answer::refused},
                             Case{"run them", u"Run them"_s, LanguageTrust::Answer::allowed}}) {
        SCOPED_TRACE(each.name);
        const std::optional<QString> key = m_workspace->languageTools().trustKey();
        ASSERT_TRUE(key.has_value());
        // Each round has to begin without an answer: after "not now" the repository is refused,
        // and the question would not come back for "run them". The reset goes through a separate
        // LanguageTrust over the same defaults and grants, so the wait also shows that the pane
        // notices a change made outside its own workspace object.
        LanguageTrust(m_defaults, m_grants).set(LanguageTrust::Answer::undecided, *key);
        ASSERT_TRUE(waitUntil([&] { return m_pane->question() != nullptr; }));
        EXPECT_EQ(m_pane->question()->findChild<StyledLabel*>()->text(), LanguageToolsQuestion::text(u"repo"_s));
        // "Run them" is an accent button, so the search by title finds nothing and the question's
        // AccentButton is taken instead. "Not now" is found directly.
        QWidget* button = quietButton(*m_pane->question(), each.button);
        if (!button)
            button = m_pane->question()->findChild<AccentButton*>();
        click(button);

        EXPECT_EQ(m_workspace->languageTools().answer(), each.answer);
        // Read through a new LanguageTrust, the answer must come from the store and not from what
        // the workspace remembers.
        EXPECT_EQ(LanguageTrust(m_defaults, m_grants).answer(*key), each.answer);
        EXPECT_EQ(m_pane->question(), nullptr);
    }
}

TEST_F(CodeMainTest, TheQuestionNamesTheLinkedRepositoryAndNeedsAFileWithAServer)
{
    // A file no language server serves asks nothing.
    open(u"README.md"_s);
    EXPECT_EQ(m_pane->question(), nullptr);

    m_workspace->repositories().addRepository(checkout());
    // The repository's name is read through this optional at the end, so the test stops here if
    // none is current.
    ASSERT_TRUE(m_workspace->repositories().currentRepo().has_value());
    ASSERT_TRUE(waitUntil([&] { return m_workspace->checkoutScan().scan().has_value(); }));
    add({{u"app.ts"_s, "export const a = 1;\n"}});
    noLanguageServers();
    // Pending layout work is finished first, so the position taken next is the settled one.
    // Measured too early, the tab bar could seem to move for reasons that have nothing to do with
    // the question.
    QCoreApplication::processEvents();
    const int tabsAt = m_pane->tabBar().mapTo(m_pane.get(), QPoint()).y();
    open(u"app.ts"_s);
    ASSERT_NE(m_pane->question(), nullptr);
    // The question comes under the file: the tab strip stays where the
    // pointer was aimed.
    ASSERT_TRUE(waitUntil([&] { return m_pane->question()->isVisible() && m_pane->question()->height() > 0; }));
    // The question now has a height, and this lets the rest of the pane settle around it before
    // the tab bar is measured again.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pane->tabBar().mapTo(m_pane.get(), QPoint()).y(), tabsAt);
    EXPECT_EQ(m_pane->question()->findChild<StyledLabel*>()->text(),
              LanguageToolsQuestion::text(m_workspace->repositories().currentRepo()->name));
}

TEST_F(CodeMainTest, DeleteHandsTheWorktreeToTheWorkspace)
{
    // Makes a real second worktree on a new branch, so Delete has a folder to remove. The wait
    // below expects two checkouts: the repository's own and this one.
    m_git.git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-b"_s, u"fix"_s, m_git.path(u"fix-tree"_s)});
    m_workspace->repositoryCheckouts().setRepository(QUuid::createUuid(), checkout());
    ASSERT_TRUE(waitUntil([&] { return m_workspace->checkouts().size() == 2; }));
    m_workspace->branchWork().setCleanup(
        BranchWork::Cleanup{m_git.path(u"fix-tree"_s), u"fix"_s, std::nullopt, u"#7"_s});
    ASSERT_TRUE(m_pane->cleanup().isVisible());

    click(quietButton(m_pane->cleanup(), u"Delete"_s));

    // The strip must go at once, while the removal itself runs on and is waited for in the next
    // step.
    EXPECT_FALSE(m_pane->cleanup().isVisible());
    ASSERT_TRUE(waitUntil([&] { return !QDir(m_git.path(u"fix-tree"_s)).exists(); }));
}

TEST_F(CodeMainTest, TheOfferNamesTheAgentStillAtWorkThere)
{
    const BranchWork::Cleanup cleanup{u"/work/trees/fix"_s, u"fix"_s, std::nullopt, u"!12"_s};
    const QString plain = u"!12 is merged. Its worktree, fix, can go \u2014 git keeps it if anything in it is uncommitted."_s;
    // The sentence is built by a static function, so the wordings are checked without a pane. No
    // agent at all gives the plain text, while an agent without a terminal still adds a sentence,
    // only without a name.
    EXPECT_EQ(CleanupOffer::message(cleanup, std::nullopt), plain);
    EXPECT_EQ(CleanupOffer::message(cleanup, AgentAtWork{.terminal = CodingAgent::codex, .working = true}),
              plain + u" Removing it ends Codex there."_s);
    EXPECT_EQ(CleanupOffer::message(cleanup, AgentAtWork{.terminal = CodingAgent::claude, .working = true}),
              plain + u" Removing it ends Claude Code there."_s);
    EXPECT_EQ(CleanupOffer::message(cleanup, AgentAtWork{.working = true}),
              plain + u" Removing it ends the agent there."_s)
        << "an agent behind the chat or the phone has no terminal to name it";

    // Reports an agent at work only for the cleanup's own folder, so the pane gets the longer
    // message only if it asks about the right tree. It is installed before setCleanup, so it can
    // answer when the offer appears.
    m_workspace->agents().agentAt = [&](const QString& folder) {
        return AgentAtWork{.terminal = CodingAgent::codex, .working = folder == cleanup.tree};
    };
    m_workspace->branchWork().setCleanup(cleanup);
    EXPECT_EQ(m_pane->cleanup().message(), plain + u" Removing it ends Codex there."_s);
}

// What the file area shows, by what is selected.
TEST_F(CodeMainTest, TheBodyFollowsTheSelectedFile)
{
    // Five mebibytes of a plain letter: the content is valid text, so only the size can turn it
    // into a note.
    QByteArray large(5 * 1024 * 1024, 'x');
    QByteArray picture;
    {
        // The picture is encoded in memory, and the inner scope ends the buffer's hold on the
        // bytes before they are written to files.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // The length 3 is given for data.bin because a QByteArray made from a bare literal stops at
    // the first NUL and would hold just "a", which is text.
    add({{u"big.log"_s, large}, {u"dot.png"_s, picture}, {u"data.bin"_s, QByteArray("a\0b", 3)},
         {u"notes.md"_s, "# Notes\n"}, {u"plain.zzz"_s, "words\n"}});
    // A picture committed, then removed: only its base is left.
    m_git.write(u"repo/gone.png"_s, picture);
    m_git.commit(u"repo"_s, u"picture"_s);
    QFile::remove(file(u"gone.png"_s));
    // The deletion happened behind the workspace's back, so a new scan is needed before gone.png
    // can be opened as a deleted file.
    rescanNow(*m_workspace);

    using Kind = CodeBodyChoice::Kind;
    // `text` depends on the kind: the message for a note, the path on disk for a preview, the
    // source for rendered markdown, and empty for the editor.
    struct Case {
        const char* name;
        QString path;
        bool rendersMarkdown;
        Kind kind;
        QString text;
    };
    const QList<Case> cases{
        {"too large, never previewed", u"big.log"_s, false, Kind::note, CheckoutFiles::overSizeMessage},
        {"not text, on disk", u"dot.png"_s, false, Kind::preview, file(u"dot.png"_s)},
        {"not text, no picture", u"data.bin"_s, false, Kind::preview, file(u"data.bin"_s)},
        {"not text, deleted", u"gone.png"_s, false, Kind::note, CheckoutFiles::notTextMessage},
        {"markdown, as text", u"notes.md"_s, false, Kind::editor, {}},
        {"markdown, rendered", u"notes.md"_s, true, Kind::markdown, u"# Notes\n"_s},
        {"no language, rendering on", u"plain.zzz"_s, true, Kind::editor, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Rendering is a setting of the whole workspace and outlives a tab, so each case sets it
        // before opening its file instead of inheriting it from the case before.
        m_workspace->setRendersMarkdown(each.rendersMarkdown);
        open(each.path);
        EXPECT_EQ(m_pane->body(), (CodeBodyChoice{each.kind, each.text}));
        switch (each.kind) {
        case Kind::note:
            EXPECT_EQ(m_pane->bodyWidget(), m_pane->note().parentWidget());
            EXPECT_EQ(m_pane->note().text(), each.text);
            break;
        case Kind::preview:
            ASSERT_NE(qobject_cast<FilePreview*>(m_pane->bodyWidget()), nullptr);
            // Compares two truths: the preview shows a picture exactly when the name ends in .png.
            // So dot.png must show one, and data.bin must show something else.
            EXPECT_EQ(qobject_cast<FilePreview*>(m_pane->bodyWidget())->showing() == FilePreview::Showing::picture,
                      each.path.endsWith(u".png"_s));
            break;
        case Kind::editor:
            EXPECT_EQ(m_pane->bodyWidget(), &m_pane->editor());
            EXPECT_TRUE(m_pane->editor().isVisible());
            break;
        case Kind::markdown:
            EXPECT_NE(qobject_cast<MarkdownView*>(m_pane->bodyWidget()), nullptr);
            break;
        case Kind::empty:
            EXPECT_NE(m_pane->bodyWidget(), &m_pane->editor());
            break;
        }
    }
}

// A file that stopped being text under a clean tab keeps the text it had:
// that is what the tab holds, so the note stands rather than a preview.
TEST_F(CodeMainTest, AFileWithTextInItsTabIsNeverPreviewed)
{
    add({{u"turned.dat"_s, "text\n"}});
    OpenFile* tab = open(u"turned.dat"_s);
    // The NUL after "now" makes the content binary, and the length 10 (3 + 1 + 6) keeps the part
    // behind it. The tab has no edits, so the change on disk is taken up without a conflict.
    write(u"turned.dat"_s, QByteArray("now\0binary", 10));
    ASSERT_TRUE(waitUntil([&] { return tab->document().unreadable.has_value(); }));
    // Having both an unreadable mark and earlier text is what sets this tab apart from a binary
    // file opened afresh, which is previewed.
    ASSERT_TRUE(tab->document().disk.has_value());

    EXPECT_EQ(m_pane->body(), (CodeBodyChoice{CodeBodyChoice::Kind::note, CheckoutFiles::notTextMessage}));
    EXPECT_EQ(m_pane->note().text(), CheckoutFiles::notTextMessage);
}

TEST_F(CodeMainTest, RenderedMarkdownShowsTheEditsNotYetSaved)
{
    add({{u"notes.md"_s, "# Notes\n"}});
    OpenFile* tab = open(u"notes.md"_s);
    ASSERT_NE(m_pane->editor().view(), nullptr);
    tab->editor().edit(u"# Notes\n\nmore\n"_s);

    m_workspace->setRendersMarkdown(true);

    // The file on disk still holds only the heading, so the extra paragraph can come only from the
    // tab's editor. The tab staying dirty shows that rendering did not save it.
    EXPECT_EQ(m_pane->body(), (CodeBodyChoice{CodeBodyChoice::Kind::markdown, u"# Notes\n\nmore\n"_s}));
    EXPECT_TRUE(tab->document().isDirty);
}

TEST_F(CodeMainTest, WithNothingSelectedTheAreaSaysWhyOrStaysEmpty)
{
    // The checkout has nothing changed.
    EXPECT_TRUE(m_workspace->checkoutScan().changedFiles().isEmpty());
    EXPECT_EQ(m_pane->body().kind, CodeBodyChoice::Kind::note);
    EXPECT_EQ(m_pane->note().text(), u"Nothing to read \u2014 nothing has changed since the "_s +
                                         m_workspace->checkoutScan().scan()->baseLabel + u'.');
    EXPECT_FALSE(m_pane->tabBar().isVisible());

    // One changed file is enough to switch the note from "nothing has changed" to an invitation,
    // though still no tab is selected.
    add({{u"new.txt"_s, "new\n"}});
    EXPECT_EQ(m_pane->note().text(), u"Choose a file."_s);

    // No scan: nothing at all.
    CodeWorkspace bare(m_defaults, Drafts(m_drafts.path()), timing());
    // This workspace never opened a checkout, so it has neither a scan nor a tab, and even the
    // note has nothing to explain.
    CodeMain empty(bare);
    EXPECT_EQ(empty.body().kind, CodeBodyChoice::Kind::empty);
    EXPECT_TRUE(empty.shownStrips().isEmpty());
}

TEST_F(CodeMainTest, SwitchingTabsShowsEachTabsOwnEditorInTheOnePlace)
{
    OpenFile* readme = open(u"README.md"_s);
    // The pointers are kept to compare identity later: equal text would not show whether a view
    // was reused or built again.
    DiffEditorView* first = m_pane->editor().view();
    ASSERT_NE(first, nullptr);
    OpenFile* source = open(u"src/main.c"_s);
    DiffEditorView* second = m_pane->editor().view();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->text(), readme->editor().text());

    m_workspace->openTabs().select(readme);

    // The first tab's editor comes back as it was, not made again.
    EXPECT_EQ(m_pane->editor().view(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    // The hidden view still belongs to its tab, so going back to it would not lose its state
    // either.
    EXPECT_EQ(source->editor().view(), second);
}

TEST_F(CodeMainTest, AFileOpenedHereIsColouredByItsLanguage)
{
    open(u"src/main.c"_s);
    DiffEditorView* view = m_pane->editor().view();
    ASSERT_NE(view, nullptr);
    // "int" and "return" are keywords of C, so the first and third lines
    // paint them in the keyword's ink; without the language all is in the
    // text's ink.
    const UnifiedTextView& text = view->textView();
    // Takes a block and a range within it, turns the range into offsets in the whole text, and
    // subtracts the scroll origin to get the place in the viewport. That piece is cut from a grab
    // of the viewport and searched for a column in the keyword colour, so the check is of painted
    // pixels and not of the highlighter's data.
    const auto keywordAt = [&](qsizetype block, TextRange range) {
        const qsizetype start = text.buffer().blockStart(block);
        const QPointF origin = text.scrollOrigin();
        const QRectF area(QPointF(text.xOfOffset(start + range.location), text.blocks().blockTop(block)) - origin,
                          QPointF(text.xOfOffset(start + range.end()), text.blocks().blockBottom(block)) - origin);
        const QImage image = text.viewport()->grab().toImage().copy(area.toRect());
        return colourColumns(image, 0, image.height(), view->style().syntaxColor(SyntaxKind::keyword)).has_value();
    };
    EXPECT_TRUE(keywordAt(0, {0, 3}));
    // Block 2 is the third line: four spaces of indent, then the six letters of "return", so the
    // range runs from 4 to 10.
    EXPECT_TRUE(keywordAt(2, {4, 6}));
}

TEST_F(CodeMainTest, TheBannerShowsWhileTheSelectedFileHasAnOutsideChange)
{
    OpenFile* tab = open(u"README.md"_s);
    // The unsaved edit comes first, so that the write below meets a tab with text of its own and
    // becomes an outside change to decide on.
    tab->editor().edit(u"# Mine\n"_s);
    EXPECT_EQ(m_pane->banner(), nullptr);
    write(u"README.md"_s, "# Theirs\n");
    ASSERT_TRUE(waitUntil([&] { return tab->document().outside.has_value(); }));
    // The banner is made only when first needed, so it is null before this point. Afterwards it is
    // kept and hidden, which is why the later checks ask for visibility and not for null.
    ASSERT_NE(m_pane->banner(), nullptr);
    EXPECT_TRUE(m_pane->banner()->isVisible());
    // Between the header's rule and the body.
    EXPECT_LE(m_pane->banner()->mapTo(m_pane.get(), QPoint(0, m_pane->banner()->height())).y(),
              m_pane->editor().mapTo(m_pane.get(), QPoint()).y());

    // Opened as a kept tab, so README.md's tab remains and can be selected again below. The
    // outside change belongs to that tab, so the banner hides and returns with the selection.
    m_workspace->open(u"src/main.c"_s, CodeWorkspace::TabKind::kept);
    EXPECT_FALSE(m_pane->banner()->isVisible());
    m_workspace->openTabs().select(tab);
    EXPECT_TRUE(m_pane->banner()->isVisible());
    // Reloading settles the outside change in favour of the disk, which leaves the banner nothing
    // to ask.
    m_workspace->reloadFromDisk();
    EXPECT_FALSE(m_pane->banner()->isVisible());
}

} // namespace
