#include "editor_fixture.h"
#include "lsp/call_template.h"
#include "lsp/completion_edit.h"
#include "lsp/completion_ranking.h"
#include "lsp/language_server.h"
#include "lsp/process_transport.h"
#include "support/wait_until.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A bound against hanging while a real server starts or answers on a busy
// machine, not a measure.
constexpr std::chrono::seconds assistServerWait{90};

template <typename T> T assistAnswer(const std::function<LSPRequest(LanguageServer::Callback<T>)>& request)
{
    std::optional<LSPResult<T>> result;
    request([&](LSPResult<T> answer) { result = std::move(answer); });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, assistServerWait));
    EXPECT_TRUE(result && result->has_value());
    return result && result->has_value() ? std::move(**result) : T();
}

// A real TypeScript server's completion of a function from another file: it
// ranks first for the typed prefix, becomes a call with a stop for its
// required argument, and brings its import along, all undone by one Undo.
TEST(AssistTypeScript, CompletionRanksBecomesACallAndImportsInOneUndo)
{
    const QString executable = QStringLiteral(TAVRIN_TEST_PEERS) + u"/.bin/typescript-language-server"_s;
    if (!QFileInfo(executable).isExecutable())
        GTEST_SKIP() << "typescript-language-server is not installed in " << TAVRIN_TEST_PEERS
                     << "; scripts/test installs the test peers";
    QTemporaryDir folder;
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    const auto write = [&](const QString& name, const QString& text) {
        QFile file(root + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return QUrl::fromLocalFile(root + u'/' + name);
    };
    write(u"tsconfig.json"_s, u"{\"compilerOptions\": {\"strict\": true}, \"include\": [\"*.ts\"]}"_s);
    const QString helperText = u"export function debounceCall<T>(fn: T, wait?: number): T {\n  return fn;\n}\n"_s;
    const QUrl helper = write(u"helper.ts"_s, helperText);
    const QString text = u"const x = 1;\ndebouncec\n"_s;
    const QUrl main = write(u"main.ts"_s, text);

    QMap<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        environment.insert(name, system.value(name));
    LanguageServer server(u"typescript-language-server"_s, JSON(), QUrl::fromLocalFile(root),
                          std::make_unique<ProcessTransport>(executable, QStringList{u"--stdio"_s}, root, environment),
                          JSON());
    // The first check of the file means the project is loaded, so the
    // completion below does not wait on that.
    bool checked = false;
    server.onDiagnostics = [&](const QUrl& url, const QList<SyntaxIssue>&) { checked = checked || url == main; };
    server.start();
    ASSERT_TRUE(waitUntil([&] { return server.state().phase != LanguageServer::Phase::starting; }, assistServerWait));
    ASSERT_EQ(server.state().phase, LanguageServer::Phase::running);
    server.open(helper, u"typescript"_s, helperText);
    server.open(main, u"typescript"_s, text);
    ASSERT_TRUE(waitUntil([&] { return checked; }, assistServerWait));

    const qsizetype caret = text.indexOf(u"debouncec"_s) + 9;
    const qsizetype start = CompletionRanking::wordStart(caret, text, false);
    ASSERT_EQ(start, caret - 9);
    const auto list = assistAnswer<CompletionItem::List>(
        [&](auto done) { return server.completion(main, caret, std::nullopt, done); });
    const QList<qsizetype> order = CompletionRanking::rankCompletions(list.items, QStringView(text).sliced(start, 9));
    ASSERT_FALSE(order.isEmpty());
    const CompletionItem first = list.items[order.first()];
    ASSERT_EQ(first.label, u"debounceCall"_s);
    const CompletionItem resolved =
        assistAnswer<CompletionItem>([&](auto done) { return server.resolveCompletion(first, done); });
    ASSERT_FALSE(resolved.additionalEdits.isEmpty());

    const CompletionItem call = CallTemplate::applied(resolved, text, start, caret);
    EXPECT_EQ(call.insertText, u"debounceCall(${1:fn})$0"_s) << resolved.detail.value_or(QString()).toStdString();
    const CompletionEdit edit = CompletionEdit::of(call, text, start, caret);
    const CompletionEdit::Combined combined = edit.combined(text);

    ShownEditor editor;
    editor.load(QString(), text);
    editor.caret(caret);
    const qsizetype stop = combined.insertedAt + edit.stops.first().range.location;
    editor.text().applyEdit(combined.change.range, combined.change.text, {stop, stop + edit.stops.first().range.length},
                            u"Completion"_s);
    const QString changed = editor.view().text();
    EXPECT_TRUE(changed.startsWith(u"import { debounceCall } from \"./helper\""_s)) << changed.toStdString();
    EXPECT_TRUE(changed.endsWith(u"const x = 1;\ndebounceCall(fn)\n"_s)) << changed.toStdString();
    EXPECT_EQ(editor.text().buffer().selection().range(), (TextRange{changed.indexOf(u"(fn)"_s) + 1, 2}));

    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.view().text(), text);
    bool down = false;
    LanguageServer::shutdown(server.connection(), [&] { down = true; });
    EXPECT_TRUE(waitUntil([&] { return down; }));
}

} // namespace
