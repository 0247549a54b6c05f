/*
 * Drives real npm language servers through LanguageServer and a ProcessTransport, and checks the
 * diagnostics, completions and signature help that come back. A fixture test writes its files into
 * a temporary folder, launches a server on it, opens the same text and asks at an offset worked
 * out from that text. Diagnostics arrive through a callback into a table, so tests wait for them,
 * while requests go through `ask`, which hands back the answer. The last test runs shell lines in
 * place of a server to see how a failed start is explained.
 */
#include "lsp/language_server.h"
#include "lsp/language_tool_installer.h"

#include "lsp_test_support.h"
#include "support/folder_file.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One of the npm language servers of the test peers, on a temporary folder.
class NpmServer : public testing::Test {
protected:
    void launch(const QString& program, const JSON& settings)
    {
        const QString executable = QStringLiteral(TAVRIN_TEST_PEERS) + u"/.bin/"_s + program;
        if (!QFileInfo(executable).isExecutable())
            GTEST_SKIP() << program.toStdString() << " is not installed in " << TAVRIN_TEST_PEERS
                         << "; scripts/test installs the test peers";
        server = std::make_unique<LanguageServer>(
            program, settings, QUrl::fromLocalFile(root),
            std::make_unique<ProcessTransport>(executable, QStringList{u"--stdio"_s}, root, inheritedEnvironment()),
            JSON());
        // Set before the start, so that no early report is missed. A report replaces the one
        // before it for the same URL, so the table holds what the server said last.
        server->onDiagnostics = [this](const QUrl& url, const LanguageServer::Issues& issues) {
            diagnostics.insert(url, issues.kept);
        };
        server->start();
        // Waits for any phase but starting: a server that stops at once then fails the check below
        // with its reason, instead of using up the whole wait.
        ASSERT_TRUE(
            waitUntil([&] { return server->state().phase != LanguageServer::Phase::starting; }, realServerWait));
        ASSERT_EQ(server->state().phase, LanguageServer::Phase::running) << server->state().reason->toStdString();
    }

    // The files are written before the server starts, into the folder it
    // is given: known, and there, from the start.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid()) << folder.errorString().toStdString();
        // A temporary folder may be reached through a symbolic link. Diagnostics are looked up by
        // exact URL, so the resolved path is used throughout to match a server that resolves links
        // itself. The result is empty if the path doesn't exist.
        root = QFileInfo(folder.path()).canonicalFilePath();
        ASSERT_FALSE(root.isEmpty());
    }

    void TearDown() override
    {
        if (!server)
            return;
        shutDown(*server);
    }

    QUrl write(const QString& name, const QString& text) const
    {
        return QUrl::fromLocalFile(writeInFolder(root, name, text.toUtf8()));
    }

    // Callers name T because their lambdas take `auto`: nothing could be deduced from such a
    // lambda, while a named T fixes the std::function it converts to.
    template <typename T> T ask(const std::function<LSPRequest(LanguageServer::Callback<T>)>& request)
    {
        return answerOf(request);
    }

    // Gives the first item with exactly this label, or null. The pointer leads into `list`, which
    // has to outlive it.
    static const CompletionItem* find(const CompletionItem::List& list, const QString& label)
    {
        const auto found = std::ranges::find(list.items, label, &CompletionItem::label);
        return found == list.items.end() ? nullptr : &*found;
    }

    QTemporaryDir folder;
    QString root;
    std::unique_ptr<LanguageServer> server;
    QHash<QUrl, QList<SyntaxIssue>> diagnostics;
};

TEST_F(NpmServer, TypeScriptCompletesWithAnImportAndHelpsWithSignatures)
{
    write(u"tsconfig.json"_s, u"{\"compilerOptions\": {\"strict\": true}, \"include\": [\"*.ts\"]}"_s);
    const QUrl helper =
        write(u"helper.ts"_s, u"export function formatDistance(meters: number, unit: string): string {\n"
                              u"  return meters + unit;\n}\n"_s);
    const QString text = u"const total: number = \"many\";\nformatDist\nMath.max(\n"_s;
    const QUrl main = write(u"main.ts"_s, text);
    launch(u"typescript-language-server"_s, JSON());
    server->open(helper, u"typescript"_s,
                 u"export function formatDistance(meters: number, unit: string): string {\n"
                 u"  return meters + unit;\n}\n"_s);
    server->open(main, u"typescript"_s, text);

    // The syntax error of the unfinished call may come first; the type error
    // follows with the semantic check.
    const SyntaxIssue typeError{1, 7, {}, SyntaxIssue::Severity::error, 1, 12};
    // The expected issue counts from one, with its end exclusive: `total` follows the six
    // characters of `const `, so it runs from column 7 to 12.
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::ranges::any_of(diagnostics.value(main), [&](SyntaxIssue issue) {
                // The message is the server's own wording, so it is blanked in the copy and the
                // other fields decide.
                issue.message.clear();
                return issue == typeError;
            });
        },
        realServerWait))
        << "issues: " << diagnostics.value(main).size();

    // The first line takes 30 characters with its newline, so the word starts at offset 30 and the
    // caret goes after its ten letters, at 40.
    const qsizetype afterWord = text.indexOf(u"formatDist"_s) + 10;
    const auto list =
        ask<CompletionItem::List>([&](auto done) { return server->completion(main, afterWord, std::nullopt, done); });
    const CompletionItem* item = find(list, u"formatDistance"_s);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->textEdit.has_value());
    // Protocol positions count from zero, unlike the issue above: the edit starts where the second
    // line does, so it replaces the typed `formatDist`.
    EXPECT_EQ(item->textEdit->range.start, (LSPPosition{1, 0}));
    const CompletionItem resolved =
        ask<CompletionItem>([&](auto done) { return server->resolveCompletion(*item, done); });
    ASSERT_FALSE(resolved.additionalEdits.isEmpty());
    EXPECT_TRUE(resolved.additionalEdits.first().newText.contains(u"import { formatDistance } from \"./helper\""_s))
        << resolved.additionalEdits.first().newText.toStdString();

    const auto help = ask<std::optional<SignatureHelp>>([&](auto done) {
        return server->signatureHelp(main, text.indexOf(u"max("_s) + 4, u"("_s, Retrigger::no, done);
    });
    ASSERT_TRUE(help.has_value());
    EXPECT_TRUE(help->label.startsWith(u"max("_s)) << help->label.toStdString();
    ASSERT_FALSE(help->parameters.isEmpty());
    // A parameter is held as a place within the label, so its text is cut out of the label here.
    EXPECT_EQ(help->label.mid(help->parameters[0].location, help->parameters[0].length), u"...values: number[]"_s);
    EXPECT_TRUE(server->signatureTriggers().contains(u"("_s));
}

TEST_F(NpmServer, CssValidatesAndCompletesWithItemDefaults)
{
    const QString text = u"a {\n  colr: red;\n  col\n}\n"_s;
    const QUrl sheet = write(u"style.css"_s, text);
    launch(u"vscode-css-language-server"_s, JSON::object({{u"css"_s, JSON::object({{u"validate"_s, true}})}}));
    server->open(sheet, u"css"_s, text);

    // A URL without a report yields an empty list too, so this waits past both no report and an
    // empty one.
    ASSERT_TRUE(waitUntil([&] { return !diagnostics.value(sheet).isEmpty(); }, realServerWait));
    const SyntaxIssue issue = diagnostics.value(sheet).first();
    EXPECT_EQ(issue.line, 2);
    EXPECT_EQ(issue.column, 3);
    EXPECT_EQ(issue.severity, SyntaxIssue::Severity::warning);

    // The newline in the search passes over `colr`. The word is found at offset 19 and the caret
    // goes to 22, right after it.
    const auto list = ask<CompletionItem::List>(
        [&](auto done) { return server->completion(sheet, text.indexOf(u"col\n"_s) + 3, std::nullopt, done); });
    const CompletionItem* color = find(list, u"color"_s);
    ASSERT_NE(color, nullptr);
    // The edit replaces the typed word, wherever the server put its range.
    ASSERT_TRUE(color->textEdit.has_value());
    EXPECT_EQ(color->textEdit->range, (LSPRange{{2, 2}, {2, 5}}));
    EXPECT_TRUE(color->textEdit->newText.startsWith(u"color"_s));
}

TEST_F(NpmServer, HtmlCompletesTags)
{
    const QString text = u"<!DOCTYPE html>\n<html><body>\n<di\n</body></html>\n"_s;
    const QUrl page = write(u"index.html"_s, text);
    launch(u"vscode-html-language-server"_s, JSON());
    server->open(page, u"html"_s, text);
    const auto list = ask<CompletionItem::List>(
        [&](auto done) { return server->completion(page, text.indexOf(u"<di"_s) + 3, std::nullopt, done); });
    EXPECT_NE(find(list, u"div"_s), nullptr);
}

// The HTML server completes a page's scripts from TypeScript's library files,
// which it finds only through the link the tool installer makes.
TEST_F(NpmServer, HtmlCompletesScriptsFromTheBrowsersTypes)
{
    // The path leads to the folder above the peers, outside this test's own. The link is made
    // before the launch, so that it is there whenever the server looks for the library files.
    const auto linked = LanguageToolInstaller::linkScriptLibrary(QStringLiteral(TAVRIN_TEST_PEERS) + u"/.."_s);
    ASSERT_TRUE(linked) << linked.error().message().toStdString();
    const QString text = u"<!DOCTYPE html>\n<html><body>\n<script>\ndocument.\n</script>\n</body></html>\n"_s;
    const QUrl page = write(u"index.html"_s, text);
    launch(u"vscode-html-language-server"_s, JSON());
    server->open(page, u"html"_s, text);
    const auto list = ask<CompletionItem::List>(
        [&](auto done) { return server->completion(page, text.indexOf(u"document."_s) + 9, u"."_s, done); });
    EXPECT_NE(find(list, u"getElementById"_s), nullptr) << list.items.size() << " items";
}

} // namespace

namespace {

// A server started through a shell line that writes something else than a
// message first: what it wrote is quoted in the reason it stopped with, on one
// line and cut short, whether it then exits or goes on to frame its messages.
TEST(NpmServerOutput, AServerThatWritesNoMessageFirstStopsQuotingWhatItWrote)
{
    const QString typescript = QStringLiteral(TAVRIN_TEST_PEERS) + u"/.bin/typescript-language-server"_s;
    if (!QFileInfo(typescript).isExecutable())
        GTEST_SKIP() << "typescript-language-server is not installed in " << TAVRIN_TEST_PEERS;
    // `line` goes to the shell, `quoted` has to appear in the reason, and `beginning`, where
    // given, has to open it. In the first case `exec` puts the real server in the shell's place,
    // and the newline before its header shows as a space. The second pads a zero to 600 digits, to
    // be cut short. In the third, a carriage return, a newline and a tab together become one
    // space.
    const struct {
        const char* name;
        QString line;
        QString quoted;
        std::optional<QString> beginning;
    } cases[] = {
        {"a line, then the real server's messages",
         u"echo 'Using the workspace TypeScript'; exec '"_s + typescript + u"' --stdio"_s,
         u"Using the workspace TypeScript Content-Length"_s, std::nullopt},
        {"a line and an exit with a status", u"echo 'node: bad option: --stdio'; printf '%0600d' 0; exit 9"_s,
         u"node: bad option: --stdio 000"_s, u"sh didn't answer when started. It stopped with status 9."_s},
        {"a line and a clean exit", u"printf 'usage: server [options]\\r\\n\\tmore\\n'"_s,
         u"usage: server [options] more"_s, u"sh didn't answer when started. It exited on its own."_s},
    };
    for (const auto& each : cases) {
        QTemporaryDir folder;
        LanguageServer server(u"sh"_s, JSON(), QUrl::fromLocalFile(folder.path()),
                              std::make_unique<ProcessTransport>(u"/bin/sh"_s, QStringList{u"-c"_s, each.line},
                                                                 folder.path(), inheritedEnvironment()),
                              JSON());
        server.start();
        ASSERT_TRUE(waitUntil([&] { return server.state().phase == LanguageServer::Phase::stopped; }, realServerWait))
            << each.name;
        const QString reason = server.state().reason.value_or(QString());
        EXPECT_TRUE(reason.contains(each.quoted)) << each.name << ": " << reason.toStdString();
        if (each.beginning) {
            EXPECT_TRUE(reason.startsWith(*each.beginning)) << each.name << ": " << reason.toStdString();
        }
        EXPECT_FALSE(reason.contains(u'\n') || reason.contains(u'\r') || reason.contains(u'\t')) << each.name;
        // The 600 digits of the second case can't fit in this, so its quote must have been cut.
        EXPECT_LT(reason.size(), 200) << each.name;
        LanguageServer::shutdown(server.connection());
    }
}

} // namespace
