#include "assist_typescript_project.h"
#include "assisted_editor.h"
#include "editor/line_gutter.h"
#include "editor_fixture.h"
#include "lsp/call_template.h"
#include "lsp/completion_edit.h"
#include "lsp/completion_ranking.h"
#include "lsp/lsp_test_support.h"

using namespace Qt::StringLiterals;

namespace {

// A real TypeScript server's completion of a function from another file: it
// ranks first for the typed prefix, becomes a call with a stop for its
// required argument, and brings its import along, all undone by one Undo.
TEST_F(AssistTypeScriptProject, CompletionRanksBecomesACallAndImportsInOneUndo)
{
    const QString text = u"const x = 1;\ndebouncec\n"_s;
    launch(text);
    if (IsSkipped() || HasFatalFailure())
        return;

    const qsizetype caret = text.indexOf(u"debouncec"_s) + 9;
    const qsizetype start = CompletionRanking::wordStart(caret, text, Hyphens::split);
    ASSERT_EQ(start, caret - 9);
    const auto list = assistAnswer<CompletionItem::List>(
        [&](auto done) { return server->completion(main, caret, std::nullopt, done); });
    const QList<qsizetype> order =
        CompletionRanking::rankCompletions(CompletionRanking::Keys::of(list.items), QStringView(text).sliced(start, 9))
            .order;
    ASSERT_FALSE(order.isEmpty());
    const CompletionItem first = list.items[order.first()];
    ASSERT_EQ(first.label, u"debounceCall"_s);
    const CompletionItem resolved =
        assistAnswer<CompletionItem>([&](auto done) { return server->resolveCompletion(first, done); });
    ASSERT_FALSE(resolved.additionalEdits.isEmpty());

    const CompletionItem call = CallTemplate::applied(resolved, text, start, caret);
    EXPECT_EQ(call.insertText, u"debounceCall(${1:fn})$0"_s) << resolved.detail.value_or(QString()).toStdString();
    const CompletionEdit edit = CompletionEdit::of(call, {text, {}}, text, start, caret);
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
}

} // namespace

namespace {

// A file with an old Mac line end (a carriage return alone) and an emoji: an
// edit after the carriage return reaches the server at the place it has in our
// text, so the server's copy stays equal to ours, and the finding it reports
// lands on our line and column.
TEST_F(AssistTypeScriptProject, LoneCarriageReturnsKeepTheServersCopyAndFindingsInPlace)
{
    const QString text = u"const one = 1;\rconst face = \"😀\"; let b = 2;\n"_s;
    launch(text);
    if (IsSkipped() || HasFatalFailure())
        return;

    QString changed = text;
    changed.insert(text.indexOf(u"b = 2"_s) + 1, u": string"_s);
    std::optional<SyntaxIssue> found;
    server->onDiagnostics = [&](const QUrl& url, const LanguageServer::Issues& issues) {
        for (const SyntaxIssue& issue : issues.kept) {
            if (url == main && issue.message.contains(u"not assignable"_s))
                found = issue;
        }
    };
    server->change(main, changed);
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }, assistServerWait));
    // Our editor ends lines only at line feeds: the whole text is its line 1.
    EXPECT_EQ(found->line, 1);
    EXPECT_EQ(found->column, changed.indexOf(u"b: string"_s) + 1);

    // The server reads positions after the carriage return as we mean them.
    const std::optional<QString> hover = assistAnswer<std::optional<QString>>(
        [&](auto done) { return server->hover(main, changed.indexOf(u"face"_s) + 1, done); });
    ASSERT_TRUE(hover.has_value());
    EXPECT_TRUE(hover->contains(u"const face"_s)) << hover->toStdString();
}

} // namespace

namespace {

// The editor's line (from 1) of an offset: lines end only at line feeds.
int editorLine(const QString& text, qsizetype offset)
{
    return int(QStringView(text).first(offset).count(u'\n')) + 1;
}

// A server's project whose main file's third line holds a finding, with a
// carriage return alone ending its first line and a line feed its second.
struct LineEndRow : AssistPeerRow {
    QString text;
    // Where the finding stands, and a part of its message.
    QString finding;
    QString message;
};

class LineEndsOnAServer : public AssistProject, public testing::WithParamInterface<LineEndRow> {};

// Edits that make a carriage return and a line feed into a pair at the edge of
// what they replace, replayed against the real server: it keeps its line
// table from the edits it is sent, so after each step its finding must still
// stand on the editor's line of the offending statement, not the next one.
TEST_P(LineEndsOnAServer, EditsThatPairALineEndKeepFindingsOnTheirLine)
{
    const LineEndRow& row = GetParam();
    QString text = row.text;
    launch(*row.peer, text);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::optional<SyntaxIssue> latest;
    server->onDiagnostics = [&](const QUrl& url, const LanguageServer::Issues& issues) {
        if (url != main)
            return;
        latest.reset();
        for (const SyntaxIssue& issue : issues.kept) {
            if (issue.message.contains(row.message))
                latest = issue;
        }
    };
    const auto at = [&](const QString& needle, qsizetype skip) { return offsetIn(text, needle, skip); };
    const ReplayedEdit steps[] = {
        {"Enter after a lone carriage return", [&] { return TextRange{at(u"1;\r"_s, 3), 0}; }, u"\n"_s},
        {"a carriage return typed before a line feed", [&] { return TextRange{at(u"2;\n"_s, 2), 0}; }, u"\r"_s},
        {"a letter typed between them", [&] { return TextRange{at(u"2;\r\n"_s, 3), 0}; }, u"x"_s},
        {"the letter deleted, which pairs them again", [&] { return TextRange{at(u"\rx\n"_s, 1), 1}; }, u""_s},
        {"a line end typed after the first line's pair", [&] { return TextRange{at(u"1;\r\n"_s, 4), 0}; },
         u"\r"_s},
    };
    for (const auto& step : steps) {
        const TextRange range = step.range();
        text.replace(range.location, range.length, step.replacement);
        latest.reset();
        server->change(main, text);
        const int expected = editorLine(text, text.indexOf(row.finding));
        // Servers report in several rounds; the latest report must settle on
        // the statement's line.
        waitUntil([&] { return latest && latest->line == expected; }, std::chrono::seconds(20));
        ASSERT_TRUE(latest.has_value()) << step.name;
        ASSERT_EQ(latest->line, expected) << step.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, LineEndsOnAServer,
    testing::Values(LineEndRow{{"TypeScript", &typeScriptPeer}, u"const one = 1;\rconst two = 2;\nlet b: string = 2;\n"_s,
                               u"b: string"_s, u"not assignable"_s},
                    LineEndRow{{"Pyright", &pyrightPeer}, u"one = 1;\rtwo = 2;\nb = missing;\n"_s, u"missing"_s,
                               u"\"missing\" is not defined"_s}),
    AssistPeerRow::nameOf<LineEndRow>);

} // namespace

// A server's finding may quote megabytes of the text (here a name of 200,000
// letters): the message is kept cut short with "…", and the line's tooltip,
// however many findings it has, stays short as a whole.
TEST_F(AssistTypeScriptProject, AHugeFindingIsKeptAndShownCutShort)
{
    launch(u"let a = 1;\n"_s);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::optional<SyntaxIssue> found;
    server->onDiagnostics = [&](const QUrl& url, const LanguageServer::Issues& issues) {
        for (const SyntaxIssue& issue : issues.kept) {
            if (url == main && issue.message.startsWith(u"Cannot find name"_s))
                found = issue;
        }
    };
    const QString text = u"let a = "_s + QString(200'000, u'q') + u";\n"_s;
    server->change(main, text);
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }, assistServerWait));
    EXPECT_LE(found->message.size(), SyntaxIssue::messageLimit);
    EXPECT_TRUE(found->message.endsWith(u"…"_s)) << found->message.first(40).toStdString();

    ShownEditor editor;
    editor.load(text, text);
    editor.proxy.showIssues(QList<SyntaxIssue>(100, *found));
    const DiffEditorView& view = editor.view();
    const std::optional<QString> tooltip = editor.gutter().issueTooltip(
        (view.textView().blocks().lineTop(0) + view.textView().blocks().lineBottom(0)) / 2);
    ASSERT_TRUE(tooltip.has_value());
    EXPECT_LE(tooltip->size(), LineGutter::tooltipLimit);
    EXPECT_TRUE(tooltip->startsWith(u"Cannot find name 'qqq"_s));
    EXPECT_TRUE(tooltip->endsWith(u"…"_s));
}

// Return after a lone carriage return makes a pair with it in the editor's
// text. The diff, the lines the editor shows and the places of the server's
// findings still count the same lines: the gutter numbers every shown line
// and shows the finding on the last one.
TEST_F(AssistTypeScriptProject, ALineEndPairedInTheEditorKeepsTheDiffTheViewAndTheFindingsInStep)
{
    const QString text = u"const one = 1;\rconst two = 2;\nlet b: string = 2;\n"_s;
    launch(text);
    if (IsSkipped() || HasFatalFailure())
        return;
    AssistedEditor editor;
    editor.attach(*server, main, u"main.ts"_s, text);
    editor.load(text, text, SyntaxLanguage::forPath(u"main.ts"));
    server->onDiagnostics = [&](const QUrl& url, const LanguageServer::Issues& issues) {
        if (url == main)
            editor.proxy.showIssues(issues.kept);
    };
    editor.caret(text.indexOf(u"\r"_s) + 1);
    editor.key(Qt::Key_Return);
    const QString now = editor.view().text();
    ASSERT_EQ(now.toStdString(), QString(text).insert(text.indexOf(u"\r"_s) + 1, u'\n').toStdString());

    const DiffEditorView& view = editor.view();
    // One hunk: the first line replaced by the two it now makes.
    EXPECT_EQ(editor.hunkCount(), 1);
    const HunkFrame frame = view.textView().blocks().hunkFrames().at(0);
    EXPECT_EQ(frame.removedTops.size(), 2);
    EXPECT_EQ(frame.addedTop, view.textView().blocks().lineTop(0));
    EXPECT_EQ(frame.bottom, view.textView().blocks().lineBottom(1));
    const double lastLine = (view.textView().blocks().lineTop(2) + view.textView().blocks().lineBottom(2)) / 2 -
                            view.textView().scrollOrigin().y();
    ASSERT_TRUE(waitUntil(
        [&] { return editor.gutter().issueTooltip(lastLine).value_or(QString()).contains(u"not assignable"_s); },
        assistServerWait));
}
