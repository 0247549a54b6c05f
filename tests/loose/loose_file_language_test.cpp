/*
 * Follows a loose style sheet's language help from the user's answer to a running server and its
 * results in the editor. An answer is given for a folder and kept through SignedGrants; once it is
 * "allowed", the file's LanguageServers asks `locate` how to launch a server, and issues,
 * completions and definitions come from that process. The fixture routes every `locate` through
 * m_locate, so a test can choose a real server, a failure or a scripted one. Server results arrive
 * later and are waited for, while the effect of an answer is checked at once.
 */
#include "loose_fixture.h"

#include "editor/completion_popup.h"
#include "editor/diff_editor.h"
#include "editor/diff_editor_view.h"
#include "editor/unified_text_view.h"
#include "lsp/language_server.h"
#include "lsp/language_servers.h"
#include "support/answered_grants.h"
#include "support/peer_language_server.h"
#include "support/secret_service_test.h"

#include <QFileInfo>
#include <QTest>
#include <QThreadPool>

namespace {

using Launch = std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>;

// The limit wherever a server process has to start or reply. Waits that need only the keychain use
// waitUntil()'s own limit.
constexpr std::chrono::seconds serverWait{60};

// Loose style sheets whose language-tools answers are signed with a key from
// a real Secret Service, served by the CSS language server of the test peers.
class LooseLanguageTest : public LooseFolder {
protected:
    void SetUp() override
    {
        requireSecretService();
        // A skip or fatal failure inside a called function returns from that function only, so
        // SetUp() has to look for it and stop here.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString executable = peerLanguageServer(u"vscode-css-language-server"_s);
        if (!QFileInfo(executable).isExecutable()) {
            // With the variable set, a missing server is a failure, so a run meant to cover it
            // cannot pass by skipping. Without it, the test is skipped.
            if (qEnvironmentVariableIsSet("TAVRIN_REQUIRE_PEERS"))
                FAIL() << "the CSS language server is not installed in " << TAVRIN_TEST_PEERS;
            GTEST_SKIP() << "the CSS language server is not installed in " << TAVRIN_TEST_PEERS;
        }
        m_locate = locatePeer(executable);
    }
    void TearDown() override
    {
        // Files are stopped before they are destroyed, and the pool is emptied last. A job still
        // running after TearDown() could reach fixture members that are going away, as the
        // `locate` callbacks hold `this`.
        for (const auto& file : m_files)
            file->stop();
        m_files.clear();
        QThreadPool::globalInstance()->waitForDone();
    }

    // Its answers are kept with `grants`, the fixture's when none.
    LooseFile& openStyle(const QString& name, const QByteArray& text, SignedGrants* grants = nullptr)
    {
        LooseFile::Options options;
        options.trust = LanguageTrust(m_defaults, grants ? *grants : m_grants);
        options.makeLanguageServers = [this](const QString& folder, std::function<RepositoryTrust()> trust) {
            auto servers = std::make_unique<LanguageServers>(folder, std::move(trust));
            // Calls m_locate through the fixture each time instead of keeping a copy, so a test
            // that replaces m_locate changes what files already open get on their next try.
            servers->locate = [this](const LanguageServerSpec& spec, const QString& root,
                                     const std::function<void()>& onFetch, RepositoryTrust trust) {
                return m_locate(spec, root, onFetch, trust);
            };
            return servers;
        };
        // The vector owns the files by pointer, so the reference returned here stays good when a
        // later call makes the vector grow.
        m_files.push_back(open(write(name, text), std::move(options)));
        LooseFile& file = *m_files.back();
        // As the view does when it is shown.
        file.setWantsLanguage(true);
        return file;
    }

    // The order of these members matters: m_grants is built from m_keychain, so the keychain comes
    // first and is destroyed after it.
    Keychain m_keychain = freshTestKeychain();
    AnsweredGrants m_grants{m_keychain};
    LanguageServers::Locate m_locate;
    std::vector<std::unique_ptr<LooseFile>> m_files;
};

TEST_F(LooseLanguageTest, AllowedTheServerSuppliesTheIssuesAndRefusedItStops)
{
    // The missing value is an error that a plain syntax check may report too. That is why the wait
    // below asks for the issue's source as well as for an issue.
    LooseFile& file = openStyle(u"site.css"_s, "a { color: ; }\n");
    EXPECT_TRUE(file.offersLanguageTools());

    file.answerLanguageTools(LanguageTrust::Answer::allowed);
    EXPECT_FALSE(file.offersLanguageTools());
    ASSERT_TRUE(
        waitUntil([&] { return file.issueSource() == SyntaxIssue::Source::languageServer && !file.issues().isEmpty(); },
                  serverWait));
    EXPECT_TRUE(file.assist());

    // Typing reaches the server, which answers for the new text.
    file.editor().edit(u"a { color: red; }\n"_s);
    EXPECT_TRUE(waitUntil([&] { return file.issues().isEmpty(); }, serverWait));

    // Refusing takes effect within the call: the source falls back to the syntax check and the
    // servers are gone with no wait.
    file.answerLanguageTools(LanguageTrust::Answer::refused);
    EXPECT_EQ(file.issueSource(), SyntaxIssue::Source::syntaxCheck);
    EXPECT_FALSE(file.languageServers());
    EXPECT_FALSE(file.assist());
}

// The file's window shows the file's own editor handle, whose language help
// is the file's: typing there lists the server's completions.
TEST_F(LooseLanguageTest, TheFilesEditorCompletesFromItsServer)
{
    LooseFile& file = openStyle(u"box.css"_s, ".box {\n  \n}\n");
    file.answerLanguageTools(LanguageTrust::Answer::allowed);
    ASSERT_TRUE(waitUntil([&] { return file.assist() && file.issueSource() == SyntaxIssue::Source::languageServer; },
                          serverWait));

    DiffEditor slot;
    slot.resize(900, 600);
    slot.setEditor(file.editor(), DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0), Wrapping::off);
    slot.show();
    UnifiedTextView& text = slot.view()->textView();
    text.setFocus();
    // The match is at index 9, just after the two spaces of the empty line, so the typing lands
    // inside the rule's braces.
    const qsizetype caret = text.text().indexOf(u"\n}"_s);
    text.select({caret, caret});
    for (const QChar unit : u"background-co"_s)
        QTest::keyClick(&text, unit.toLatin1());
    const auto* list = slot.view()->findChild<CompletionPopup*>();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }, serverWait));
    // Only "background-co" has been typed, so the full name can come from nowhere but the accepted
    // entry. Return waits until the list is visible, since it is meant for the list and not for
    // the text.
    QTest::keyClick(&text, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return file.editor().text()->contains(u"background-color"_s); }, serverWait))
        << file.editor().text()->toStdString();
}

// As the app starts: a window opened before the keychain has answered for the
// signing key asks nothing, and runs the tools allowed earlier once it has.
TEST_F(LooseLanguageTest, AFileOpenedBeforeTheKeychainAnswersAsksNothingAndRunsItsAllowedToolsOnceItDoes)
{
    openStyle(u"one.css"_s, "a {}\n").answerLanguageTools(LanguageTrust::Answer::allowed);
    // A second set of grants over the same keychain stands in for the next start of the app: the
    // answer is stored, but the key to check it by has not arrived. The first file's answer covers
    // this one because both are in one folder.
    SignedGrants relaunched(m_keychain);
    LooseFile& file = openStyle(u"site.css"_s, "a { color: ; }\n", &relaunched);
    // Read before any wait, while the keychain's reply is still to come. Waiting counts neither as
    // allowed nor as a question to put to the user.
    EXPECT_EQ(file.languageTools(), LanguageTrust::Answer::waiting);
    EXPECT_FALSE(file.offersLanguageTools());

    ASSERT_TRUE(waitUntil([&] { return file.languageTools() == LanguageTrust::Answer::allowed; }));
    EXPECT_TRUE(waitUntil([&] { return file.issueSource() == SyntaxIssue::Source::languageServer && !file.issues().isEmpty(); }, serverWait));
}

TEST_F(LooseLanguageTest, AnAnswerGivenForOneFileReachesTheOthersOfItsFolder)
{
    LooseFile& first = openStyle(u"one.css"_s, "a {}\n");
    LooseFile& second = openStyle(u"two.css"_s, "b {}\n");
    // Both files are in the fixture's folder. The second is checked straight away, so it has to
    // see the answer without being reopened.
    first.answerLanguageTools(LanguageTrust::Answer::refused);
    EXPECT_EQ(second.languageTools(), LanguageTrust::Answer::refused);
    EXPECT_FALSE(second.offersLanguageTools());
}

TEST_F(LooseLanguageTest, AServerThatCouldNotBeHadSaysWhyAndTryingAgainStartsIt)
{
    const LanguageServers::Locate working = m_locate;
    // Replaced before the file is opened, so the first lookup already fails. The answer remains
    // "allowed" throughout; only the server is lacking.
    m_locate = [](const LanguageServerSpec&, const QString&, const std::function<void()>&, RepositoryTrust) {
        return Launch(std::unexpected(LanguageToolInstaller::Failure::needsNode()));
    };
    LooseFile& file = openStyle(u"site.css"_s, "a { color: ; }\n");
    file.answerLanguageTools(LanguageTrust::Answer::allowed);
    ASSERT_TRUE(waitUntil([&] { return file.serverNote().has_value(); }, serverWait));

    // The note has shown that the failed lookup is over. The retry then reaches the working one
    // through m_locate, and success has to clear the note.
    m_locate = working;
    file.retryLanguage();
    EXPECT_TRUE(waitUntil([&] { return file.issueSource() == SyntaxIssue::Source::languageServer; }, serverWait));
    EXPECT_FALSE(file.serverNote());
}

// Paths name files exactly: "Main.css" beside "main.css" is another file, so
// what a server says of it never lands in this one's window and a definition
// there opens it on its own. A scripted server says it.
class LooseCaseTest : public LooseLanguageTest {
protected:
    // Replaces the parent's SetUp() instead of extending it: the scripted server needs the Secret
    // Service for the signed answers, but no installed CSS server.
    void SetUp() override
    {
        requireSecretService();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Whatever server is asked for, the scripted one is launched, with the paths of its script
        // and its log as arguments.
        m_locate = [this](const LanguageServerSpec&, const QString&, const std::function<void()>&, RepositoryTrust) {
            return Launch(LanguageServerLaunch{QStringLiteral(FAKE_LANGUAGE_SERVER),
                                               {m_dir.filePath(u"script"_s), m_dir.filePath(u"log"_s)},
                                               Tools::Environment(),
                                               JSON()});
        };
    }
};

TEST_F(LooseCaseTest, ANameThatDiffersOnlyInLetterCaseIsAnotherFile)
{
    const QByteArray own = QUrl::fromLocalFile(m_dir.filePath(u"main.css"_s)).toEncoded();
    const QString other = write(u"Main.css"_s, "b {}\n");
    const QByteArray otherURL = QUrl::fromLocalFile(other).toEncoded();
    const QByteArray range = R"({"start":{"line":0,"character":0},"end":{"line":0,"character":1}})";
    // Builds one script line: when a document is opened, send this diagnostic for `url`. Used
    // twice, it makes the server report on both names after a single opening.
    const auto diagnostics = [&](const QByteArray& url, const QByteArray& message) -> QByteArray {
        return R"(textDocument/didOpen send {"jsonrpc":"2.0","method":"textDocument/publishDiagnostics",)"
               R"("params":{"uri":")" +
               url + R"(","diagnostics":[{"range":)" + range + R"(,"severity":1,"message":")" + message + "\"}]}}\n";
    };
    const QByteArray script = R"(initialize result {"capabilities":{"textDocumentSync":1,"definitionProvider":true}})"
                              "\n" +
                              diagnostics(own, "in this file") + diagnostics(otherURL, "in the other") +
                              R"(textDocument/definition result {"uri":")" + otherURL + R"(","range":)" + range + "}\n";
    // The script has to be on disk before the answer below allows the server to start.
    write(u"script"_s, script);
    LooseFile& file = openStyle(u"main.css"_s, "a {}\n");
    std::optional<QString> openedElsewhere;
    file.openElsewhere = [&](const QString& path, int, TextRange) { openedElsewhere = path; };
    file.answerLanguageTools(LanguageTrust::Answer::allowed);
    ASSERT_TRUE(waitUntil([&] { return file.issueSource() == SyntaxIssue::Source::languageServer && file.assist(); },
                          serverWait));

    // The server's answer comes after everything it said before.
    file.assist()->definition(0, [](bool) {});
    ASSERT_TRUE(waitUntil([&] { return openedElsewhere.has_value(); }, serverWait));
    EXPECT_EQ(*openedElsewhere, other);
    // Two diagnostics were sent, one for each name. Matching without regard to case would leave
    // two issues here, or the other file's message in place of this one's.
    ASSERT_EQ(file.issues().size(), 1);
    EXPECT_EQ(file.issues().first().message, u"in this file"_s);
}

} // namespace
