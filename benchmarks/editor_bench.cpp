// The code editor on large files: opening a 4 MiB source file to its first
// paint, a keystroke at the end of it to the repaint, both again with lines
// wrapped, and the diff against
// the base worked out again after an edit in a 100,000-line file, and a
// keystroke's way from the editor through the code workspace to a language
// server that takes incremental changes (the scripted server of the tests),
// in a 4 MiB file with line feeds and one with carriage returns and line
// feeds: the workspace's whole handling of the edit, its clean test, draft and
// the change sent, beside the editor's own keystroke. Then a 4 MiB file open
// in a workspace's tab, as the app shows it with no language help: the
// interface thread's time for the first keys after it loads, and its time
// once typing pauses (the diff, the colours, the draft). Then the
// finders: the code search of a literal and of a regular expression over a
// checkout of 25,000 files, each against ripgrep on the same files in the
// same run (the search's text cache warm, as from the second search of a
// session on), and quick open ranking 100,000 paths at each keystroke. Then
// the completion list, ranking and refilling 5,000 items at each keystroke,
// and the editor's keystrokes with a server's list of 100,000 items open,
// against the same with 5,000. Last a keystroke on a line a server reported 100,000 findings on, as the
// client keeps them, against the same keystroke with none.

#include "bench_git.h"
#include "code/assist/language_assist.h"
#include "code/search/code_search.h"
#include "code/search/quick_open.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/diff_editor_proxy.h"
#include "editor/completion_popup.h"
#include "editor/diff_editor.h"
#include "editor/diff_editor_view.h"
#include "editor/unified_text_view.h"
#include "hold_watch.h"
#include "lsp/completion_ranking.h"
#include "lsp/language_server.h"
#include "lsp/language_server_launch.h"
#include "lsp/process_transport.h"
#include "machine_load.h"
#include "platform/defaults.h"
#include "server_environment.h"
#include "widget_bench.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

// Set by the build when the tests' scripted server is built alongside.
#ifndef FAKE_LANGUAGE_SERVER
#define FAKE_LANGUAGE_SERVER ""
#endif

namespace {

constexpr double openAim = 200;
constexpr double keystrokeAim = 16;
constexpr double diffAim = 50;
constexpr double firstKeysAim = 16;
constexpr double pauseAim = 16;
constexpr double searchAim = 1.5;
constexpr double quickOpenAim = 30;
constexpr int checkoutFiles = 25'000;
constexpr int quickOpenPaths = 100'000;
constexpr double completionAim = 16;
constexpr int completionItems = 5'000;
constexpr double keyToServerAim = 1;
constexpr double serverListAim = 16;
constexpr int serverListItems = 100'000;
constexpr int serverListReference = 5'000;
constexpr double holdAim = 50;
constexpr double findingsKeyAim = 16;
constexpr int lineFindings = 100'000;

QString sourceOfSize(qsizetype size)
{
    QString text;
    text.reserve(size + 100);
    for (int line = 0; text.size() < size; ++line)
        text += QStringLiteral("    int value_%1 = compute(%1, \"text\"); // line %1 of a large file\n").arg(line);
    return text;
}

QString sourceOfLines(int lines)
{
    QString text;
    for (int line = 0; line < lines; ++line)
        text += QStringLiteral("    total += item_%1 * %1;\n").arg(line);
    return text;
}

const std::optional<SyntaxLanguage> cLanguage = SyntaxLanguage::forPath(u"large.c");
QWidget* host = nullptr;

// A C file's text shown in an editor filling the host, unchanged from its
// base, its lines wrapped or not.
struct ShownFile {
    DiffEditorProxy proxy;
    DiffEditor slot{host};

    explicit ShownFile(const QString& text, Wrapping wraps = Wrapping::off)
    {
        slot.resize(host->size());
        slot.show();
        proxy.load({text, text, DiffEditorSurface::Scroll::reset, cLanguage});
        slot.setEditor(proxy, DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0), wraps);
    }
};

// From the text in memory to the editor painted on screen.
void openLargeFile(benchmark::State& s, Wrapping wraps)
{
    const QString text = sourceOfSize(4 * 1024 * 1024);
    for (auto _ : s) {
        ShownFile file(text, wraps);
        file.slot.repaint();
    }
}

// One character typed at the end of the 4 MiB file, to the editor repainted.
void typeAtTheEnd(benchmark::State& s, Wrapping wraps)
{
    const QString text = sourceOfSize(4 * 1024 * 1024);
    ShownFile file(text, wraps);
    UnifiedTextView& view = file.slot.view()->textView();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    file.slot.repaint();
    for (auto _ : s) {
        QTest::keyClick(&view, 'x');
        file.slot.repaint();
    }
}

// After an edit in the middle of a 100,000-line file: the diff, the removed
// blocks' places and the colours worked out again.
void diffAfterAnEdit(benchmark::State& s)
{
    const QString text = sourceOfLines(100'000);
    ShownFile file(text);
    DiffEditorView& view = *file.slot.view();
    UnifiedTextView& textView = view.textView();
    textView.select({text.size() / 2, text.size() / 2});
    for (auto _ : s) {
        QTest::keyClick(&textView, 'x');
        const auto start = std::chrono::steady_clock::now();
        view.refreshDiff();
        view.textView().blocks().hunkFrames();
        s.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (view.textView().blocks().hunkFrames().size() != 1)
        s.SkipWithError("the edit did not make one hunk");
}

// A checkout holding one file of just under the largest size the workspace
// edits, its lines ending as `ending` says, open in a tab whose language
// server is the scripted one, taking incremental changes, and shown in an
// editor. What the workspace does with each keystroke is timed, from the
// editor handing it the change to the change sent to the server.
void keyToServer(benchmark::State& s, const QString& ending)
{
    if (QStringLiteral(FAKE_LANGUAGE_SERVER).isEmpty()) {
        s.SkipWithError("the scripted server is built with the tests (TAVRIN_BUILD_TESTS)");
        return;
    }
    QTemporaryDir home;
    const std::optional<BenchGit> git = BenchGit::in(home.path());
    if (!git) {
        s.SkipWithError("git is missing");
        return;
    }
    const QString root = home.filePath(QStringLiteral("repo"));
    QDir().mkpath(root);
    QString text;
    for (int line = 0; text.size() + 200 < CheckoutFiles::maximumTextSize; ++line)
        text += QStringLiteral("    let value_%1 = compute(%1, \"text\"); // line %1 of a large file").arg(line) + ending;
    QFile file(root + QStringLiteral("/large.ts"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.size())
        qFatal("could not write the large file");
    file.close();
    for (const QStringList& arguments : {QStringList{QStringLiteral("init"), QStringLiteral("-q")},
                                         QStringList{QStringLiteral("add"), QStringLiteral("large.ts")},
                                         QStringList{QStringLiteral("commit"), QStringLiteral("-qm"),
                                                     QStringLiteral("first")}}) {
        QProcess process;
        process.setProcessEnvironment(git->environment);
        process.setWorkingDirectory(root);
        process.start(git->program, arguments);
        process.waitForFinished(-1);
    }
    QFile script(home.filePath(QStringLiteral("script")));
    script.open(QIODevice::WriteOnly);
    script.write("initialize result {\"capabilities\": {\"textDocumentSync\": 2}}\n");
    script.close();

    QTemporaryDir drafts;
    Defaults defaults(home.filePath(QStringLiteral("settings.ini")));
    CodeWorkspace workspace(defaults, Drafts(drafts.path()));
    const QStringList serverArguments{script.fileName(), QStringLiteral("/dev/null")};
    workspace.languageTools().locate = [serverArguments](const LanguageServerSpec&, const QString&,
                                                         const std::function<void()>&, RepositoryTrust) {
        return std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>(
            LanguageServerLaunch{QStringLiteral(FAKE_LANGUAGE_SERVER), serverArguments, {}, JSON()});
    };
    workspace.openCheckout(root);
    if (!WidgetBenchApp::waitFor([&] {
            return workspace.checkoutScan().scan().has_value() && !workspace.checkoutScan().isScanning();
        })) {
        s.SkipWithError("the checkout was not scanned");
        return;
    }
    workspace.languageTools().setAnswer(LanguageTrust::Answer::allowed);
    workspace.open(QStringLiteral("large.ts"), CodeWorkspace::TabKind::kept);
    OpenFile* tab = workspace.openTabs().tab(QStringLiteral("large.ts"));
    if (!tab || !WidgetBenchApp::waitFor([&] { return workspace.languageTools().assistTarget(tab).has_value(); })) {
        s.SkipWithError("the file's server did not take it");
        return;
    }
    DiffEditor slot(host);
    slot.resize(host->size());
    slot.show();
    slot.setEditor(tab->editor(), DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0), Wrapping::off);
    UnifiedTextView& view = slot.view()->textView();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    // The workspace's own handling of the edit, around the hook it set.
    const auto handle = tab->editor().onEdit;
    double handled = 0;
    tab->editor().onEdit = [&](const std::optional<TextChange>& change) {
        const auto start = std::chrono::steady_clock::now();
        handle(change);
        handled = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : s) {
        QTest::keyClick(&view, 'x');
        s.SetIterationTime(handled);
    }
    tab->editor().onEdit = handle;
    if (!tab->document().isDirty)
        s.SkipWithError("the typed file is not dirty");
    workspace.languageTools().servers()->stopAll();
}

// The interface thread's busy time: from the first event it handles after
// waiting to the next time its event loop comes round to wait.
class BusyClock : public QObject {
public:
    BusyClock()
    {
        QCoreApplication::instance()->installEventFilter(this);
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        for (const auto signal : {&QAbstractEventDispatcher::awake, &QAbstractEventDispatcher::aboutToBlock})
            connect(dispatcher, signal, this, &BusyClock::stop);
    }

    void stop()
    {
        if (!m_since)
            return;
        const double spell = WidgetBenchApp::millisecondsSince(*m_since);
        m_since.reset();
        total += spell;
        longest = std::max(longest, spell);
    }

    double total = 0;
    double longest = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        if (!m_since)
            m_since = std::chrono::steady_clock::now();
        return false;
    }

private:
    std::optional<std::chrono::steady_clock::time_point> m_since;
};

// Runs the event loop for `spell` without ticking, so only the work under
// way wakes the interface thread.
void idleFor(std::chrono::milliseconds spell)
{
    bool over = false;
    QTimer::singleShot(spell, [&] { over = true; });
    while (!over)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A checkout holding a C file of just under the largest size the editor
// opens, committed, open in a workspace without language help and shown in an
// editor filling the host.
struct WorkspaceFile {
    static constexpr auto path = "large.c";
    QTemporaryDir root;
    QString text;
    std::optional<Defaults> defaults;
    std::optional<CodeWorkspace> workspace;
    DiffEditor slot{host};

    WorkspaceFile()
    {
        text = sourceOfSize(CheckoutFiles::maximumTextSize);
        text.truncate(text.lastIndexOf(u'\n', CheckoutFiles::maximumTextSize - 1) + 1);
        const std::optional<BenchGit> git = BenchGit::in(root.path());
        const QString checkout = root.filePath(QStringLiteral("checkout"));
        QDir().mkpath(checkout);
        QFile file(checkout + u'/' + QLatin1String(path));
        if (!git || !file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.size())
            qFatal("could not make the checkout");
        file.close();
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("init"), QStringLiteral("--quiet")},
              QStringList{QStringLiteral("add"), QStringLiteral("--all")},
              QStringList{QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("-m"),
                          QStringLiteral("large")}}) {
            QProcess process;
            process.setProcessEnvironment(git->environment);
            process.setWorkingDirectory(checkout);
            process.start(git->program, arguments);
            if (!process.waitForFinished(-1) || process.exitCode() != 0)
                qFatal("git failed");
        }
        defaults.emplace(root.filePath(QStringLiteral("settings.ini")));
        workspace.emplace(*defaults, Drafts(root.filePath(QStringLiteral("drafts"))));
        workspace->openCheckout(checkout);
        WidgetBenchApp::waitFor([&] { return workspace->checkoutScan().scan().has_value(); });
        workspace->open(QLatin1String(path), CodeWorkspace::TabKind::kept);
        OpenFile* tab = workspace->openTabs().tab(QLatin1String(path));
        if (!tab || !WidgetBenchApp::waitFor([&] { return tab->editor().text() == text; }))
            qFatal("the file did not open");
        slot.resize(host->size());
        slot.show();
        slot.setEditor(tab->editor(), DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0), Wrapping::off);
        QTest::keyClick(&view(), Qt::Key_End, Qt::ControlModifier);
        slot.repaint();
        QThreadPool::globalInstance()->waitForDone();
        idleFor(std::chrono::milliseconds(100));
    }

    UnifiedTextView& view() const { return slot.view()->textView(); }

    // Past every pause the typing started: the diff's, the draft's and the
    // syntax check's, with the pool's work handed back.
    static void settle()
    {
        idleFor(std::chrono::milliseconds(1500));
        QThreadPool::globalInstance()->waitForDone();
        idleFor(std::chrono::milliseconds(100));
    }
};

// Each load's slowest first key, in milliseconds.
std::vector<double> firstKeysByLoad;

// The first keys typed into the file once it shows, each to its repaint:
// the slowest of them, for each of several loads. A load whose keys waited
// on a crowded machine for a core weighs on the median only as one of them,
// and the worst load is printed beside it.
void firstKeysAfterOpen(benchmark::State& s)
{
    constexpr int keys = 5;
    for (auto _ : s) {
        s.PauseTiming();
        WorkspaceFile file;
        s.ResumeTiming();
        double slowest = 0;
        for (int key = 0; key < keys; ++key) {
            const auto start = std::chrono::steady_clock::now();
            QTest::keyClick(&file.view(), 'x');
            file.slot.repaint();
            slowest = std::max(slowest, WidgetBenchApp::millisecondsSince(start));
        }
        firstKeysByLoad.push_back(slowest);
        s.SetIterationTime(slowest / 1e3);
    }
}

// A few keys typed, then the interface thread's time while typing pauses:
// the work that waited for the pause, to the last of it handed back.
void pauseAfterTyping(benchmark::State& s)
{
    WorkspaceFile file;
    WorkspaceFile::settle();
    for (auto _ : s) {
        for (int key = 0; key < 3; ++key) {
            QTest::keyClick(&file.view(), 'x');
            file.slot.repaint();
        }
        BusyClock busy;
        WorkspaceFile::settle();
        busy.stop();
        s.SetIterationTime(busy.total / 1e3);
        s.counters["longest_ms"] = busy.longest;
    }
}

// A checkout of `checkoutFiles` source files of about 2 KiB in 250 folders;
// one file in a hundred holds the literal searched for.
struct SearchCheckout {
    QTemporaryDir root;
    CodeSearch::Inputs inputs;

    SearchCheckout()
    {
        inputs.root = root.path();
        for (int index = 0; index < checkoutFiles; ++index) {
            const QString folder = QStringLiteral("module_%1").arg(index / 100);
            const QString path = folder + QStringLiteral("/unit_%1.c").arg(index);
            if (index % 100 == 0)
                QDir(root.path()).mkpath(folder);
            QByteArray text;
            for (int line = 0; line < 48; ++line)
                text += QByteArrayLiteral("    int fn_") + QByteArray::number(index * 48 + line) +
                        QByteArrayLiteral("(value, other); // keeps the count of line ") + QByteArray::number(line) +
                        '\n';
            if (index % 100 == 7)
                text += "    needle_token = 1;\n";
            QFile file(root.filePath(path));
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                qFatal("could not write %s", qPrintable(path));
            inputs.paths.append(path);
        }
    }
};
SearchCheckout* checkout = nullptr;
TextCache searchCache;

void searchOurs(benchmark::State& s, const SearchOptions& options)
{
    const auto pattern = TextSearch::makePattern(options);
    int matches = 0;
    for (auto _ : s)
        matches = CodeSearch::searchFiles(options, checkout->inputs, *pattern, searchCache)->matchCount;
    s.counters["matches"] = matches;
}

void searchWithRipgrep(benchmark::State& s, const QStringList& arguments)
{
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (rg.isEmpty()) {
        s.SkipWithError("ripgrep is not installed");
        return;
    }
    qsizetype lines = 0;
    for (auto _ : s) {
        QProcess process;
        process.setWorkingDirectory(checkout->root.path());
        process.start(rg, QStringList{QStringLiteral("--no-config"), QStringLiteral("-i"), QStringLiteral("-n"),
                                      QStringLiteral("--column"), QStringLiteral("--no-heading")} +
                              arguments + QStringList{QStringLiteral("--"), QStringLiteral(".")});
        process.waitForFinished(-1);
        lines = process.readAllStandardOutput().count('\n');
    }
    s.counters["matches"] = double(lines);
}

// Typing a query into quick open over `quickOpenPaths` paths: each keystroke
// ranks them all again.
void quickOpenKeystrokes(benchmark::State& s)
{
    QStringList paths;
    for (int index = 0; index < quickOpenPaths; ++index)
        paths.append(
            QStringLiteral("src/area_%1/part_%2/widget_%3_view.cpp").arg(index % 37).arg(index % 211).arg(index));
    const QString typed = QStringLiteral("widgetview");
    QuickOpen open({.scanned = paths}, {});
    qsizetype rows = 0;
    for (auto _ : s) {
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype length = 1; length <= typed.size(); ++length)
            open.setQuery(typed.left(length));
        rows = open.rowCount();
        s.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           double(typed.size()));
    }
    s.counters["rows"] = double(rows);
}

// Typing with the completion list open over `completionItems` items, as a
// server's list of every name in scope: each keystroke ranks them all again
// and refills and paints the list with its first row's detail card.
void completionKeystrokes(benchmark::State& s)
{
    const QStringList stems{QStringLiteral("read"),  QStringLiteral("render"), QStringLiteral("request"),
                            QStringLiteral("value"), QStringLiteral("result"), QStringLiteral("record")};
    QList<CompletionItem> items;
    for (int index = 0; index < completionItems; ++index)
        items.append({.label = QStringLiteral("%1Value%2").arg(stems[index % stems.size()]).arg(index),
                      .kind = 2 + index % 20,
                      .detail = QStringLiteral("function (input: string, count: number): Value"),
                      .description = QStringLiteral("module/%1").arg(index % 97),
                      .sortText = QStringLiteral("%1").arg(index, 5, 10, QLatin1Char('0'))});
    CompletionPopup list(host);
    list.setStyle(DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0));
    list.QWidget::show();
    const QString typed = QStringLiteral("reqVal");
    const CompletionRanking::Keys keys = CompletionRanking::Keys::of(items);
    qsizetype rows = 0;
    for (auto _ : s) {
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            const QList<qsizetype> order = CompletionRanking::rankCompletions(keys, typed.left(length)).order;
            QList<CompletionItem> shown;
            shown.reserve(order.size());
            for (const qsizetype index : order)
                shown.append(items[index]);
            list.show(shown, 0);
            list.resize(list.fittingSize());
            list.repaint();
            rows = shown.size();
        }
        s.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           double(typed.size()));
    }
    s.counters["rows"] = double(rows);
}

// The longest the interface thread was held by a server's list, by the list's
// size: while the list came in and was first shown, and by any one key typed
// or erased with it open.
struct ServerListHolds {
    double arrival = 0;
    double key = 0;
};
std::map<int, ServerListHolds> serverListHolds;

// The editor with the completion list of a server open, the scripted server
// listing `count` names in scope: the keys of "reqVal" typed after its list
// opened on "r", each timed to the list refilled and painted, as the
// assistant narrows and ranks the list at every key, and erased again, which
// widens the list back out.
void typeThroughServerList(benchmark::State& s, int count)
{
    if (QStringLiteral(FAKE_LANGUAGE_SERVER).isEmpty()) {
        s.SkipWithError("the scripted server is built with the tests (TAVRIN_BUILD_TESTS)");
        return;
    }
    const QStringList stems{QStringLiteral("read"),  QStringLiteral("render"), QStringLiteral("request"),
                            QStringLiteral("value"), QStringLiteral("result"), QStringLiteral("record")};
    QByteArray items;
    for (int index = 0; index < count; ++index)
        items += (index ? "," : "") + QStringLiteral(R"({"label":"%1Value%2","kind":%3,"detail":"function (input: )"
                                                     R"(string): Value","sortText":"%4"})")
                                          .arg(stems[index % stems.size()])
                                          .arg(index)
                                          .arg(2 + index % 20)
                                          .arg(index, 6, 10, QLatin1Char('0'))
                                          .toUtf8();
    QTemporaryDir folder;
    QFile script(folder.filePath(QStringLiteral("script")));
    script.open(QIODevice::WriteOnly);
    script.write("initialize result {\"capabilities\": {\"textDocumentSync\": 2, \"completionProvider\": {}}}\n"
                 "textDocument/completion result {\"isIncomplete\": false, \"items\": [" +
                 items + "]}\n");
    script.close();
    LanguageServer server(
        QStringLiteral("scripted"), JSON(), QUrl::fromLocalFile(folder.path()),
        std::make_unique<ProcessTransport>(QStringLiteral(FAKE_LANGUAGE_SERVER),
                                           QStringList{script.fileName(), QStringLiteral("/dev/null")}, folder.path(),
                                           serverEnvironment()),
        JSON());
    server.start();
    if (!WidgetBenchApp::waitFor([&] { return server.state().phase == LanguageServer::Phase::running; })) {
        s.SkipWithError("the scripted server did not start");
        return;
    }
    const QString text = QStringLiteral("let x = 1;\n\n");
    const QUrl url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("main.ts")));
    server.open(url, QStringLiteral("typescript"), text);
    ShownFile file(text);
    file.proxy.assist = std::make_unique<LanguageAssist>(
        LanguageServerSpec(),
        [&server, url]() -> std::optional<LanguageAssist::Target> {
            return LanguageAssist::Target{&server, url};
        },
        [](const LSPLocation&) {});
    file.proxy.onEdit = [&](const std::optional<TextChange>& change) {
        server.change(url, file.slot.view()->text(), change);
    };
    UnifiedTextView& view = file.slot.view()->textView();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    HoldWatch arrival;
    arrival.start();
    QTest::keyClick(&view, 'r');
    const CompletionPopup& list = *file.slot.view()->findChild<CompletionPopup*>();
    if (!WidgetBenchApp::waitFor([&] { return list.isVisible(); })) {
        s.SkipWithError("the list did not open");
        return;
    }
    ServerListHolds& holds = serverListHolds[count];
    holds.arrival = arrival.longestMilliseconds();
    arrival.stop();
    // One key to the editor repainted, in milliseconds.
    const auto press = [&](auto key) {
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(&view, key);
        file.slot.view()->repaint();
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        holds.key = std::max(holds.key, took);
        return took;
    };
    const QString typed = QStringLiteral("eqVal");
    for (auto _ : s) {
        double typing = 0;
        for (const QChar key : typed)
            typing += press(key.toLatin1());
        s.SetIterationTime(typing / 1e3 / double(typed.size()));
        for (qsizetype erased = 0; erased < typed.size(); ++erased)
            press(Qt::Key_Backspace);
    }
    s.counters["rows"] = double(list.items().size());
}

// A key typed at the start of a minified line of 20,000 characters that a
// server reported `findings` findings on (five on each character, with their
// own messages, some errors), the findings taken as the client takes a
// server's report, to the editor repainted with its underlines and ruler.
void typeAmongFindings(benchmark::State& s, int findings)
{
    const QString text = QString(20'000, u'a') + u'\n' + sourceOfLines(2'000);
    JSON::Array reported;
    reported.reserve(findings);
    for (int index = 0; index < findings; ++index) {
        const int character = index / 5;
        reported.append(JSON::object(
            {{QStringLiteral("range"), JSON::object({{QStringLiteral("start"), LSPPosition{0, character}.json()},
                                                     {QStringLiteral("end"), LSPPosition{0, character + 1}.json()}})},
             {QStringLiteral("message"), QStringLiteral("Finding %1 of the minified line").arg(index)},
             {QStringLiteral("severity"), index % 7 == 0 ? 1 : 2}}));
    }
    const JSON diagnostics(std::move(reported));
    ShownFile file(text);
    file.proxy.showIssues(LanguageServer::issues(&diagnostics, &text).kept);
    UnifiedTextView& view = file.slot.view()->textView();
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    file.slot.repaint();
    for (auto _ : s) {
        QTest::keyClick(&view, 'x');
        file.slot.repaint();
    }
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    QWidget shown;
    WidgetBenchApp::showHost(shown, QSize(1280, 780));
    host = &shown;

    benchmark::RegisterBenchmark("editor/open_4mib", openLargeFile, Wrapping::off)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/keystroke_at_end", typeAtTheEnd, Wrapping::off)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/open_4mib_wrapped", openLargeFile, Wrapping::on)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/keystroke_at_end_wrapped", typeAtTheEnd, Wrapping::on)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/diff_after_edit", diffAfterAnEdit)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("workspace/key_to_server_lf", keyToServer, QStringLiteral("\n"))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200)
        ->UseManualTime();
    benchmark::RegisterBenchmark("workspace/key_to_server_crlf", keyToServer, QStringLiteral("\r\n"))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200)
        ->UseManualTime();
    benchmark::RegisterBenchmark("editor/first_keys_after_open", firstKeysAfterOpen)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(7);
    benchmark::RegisterBenchmark("editor/pause_after_typing", pauseAfterTyping)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    SearchCheckout files;
    checkout = &files;
    const SearchOptions literal{.query = QStringLiteral("needle_token")};
    const SearchOptions pattern{.query = QStringLiteral("fn_[0-9]+777\\(value"), .regex = true};
    // The first search reads every file into the cache; the measured ones
    // find them there.
    CodeSearch::searchFiles(literal, files.inputs, *TextSearch::makePattern(literal), searchCache);
    benchmark::RegisterBenchmark("search/literal", searchOurs, literal)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search/literal_rg", searchWithRipgrep,
                                 QStringList{QStringLiteral("-F"), QStringLiteral("-e"), literal.query})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search/regex", searchOurs, pattern)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search/regex_rg", searchWithRipgrep, QStringList{QStringLiteral("-e"), pattern.query})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("quick_open/keystroke", quickOpenKeystrokes)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("completion/keystroke", completionKeystrokes)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    for (const auto& [name, count] : {std::pair{"completion/server_list_keystroke", serverListItems},
                                      std::pair{"completion/server_list_keystroke_reference", serverListReference}})
        benchmark::RegisterBenchmark(name, typeThroughServerList, count)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(20);
    benchmark::RegisterBenchmark("editor/keystroke_among_findings", typeAmongFindings, lineFindings)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/keystroke_without_findings", typeAmongFindings, 0)
        ->Unit(benchmark::kMillisecond);
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\nthe code editor on large files (load average %s):\n", machineLoad().c_str());
    std::printf("  opening a 4 MiB source file to its first paint: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("editor/open_4mib")).c_str(), openAim);
    std::printf("  a keystroke at its end to the repaint: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("editor/keystroke_at_end")).c_str(), keystrokeAim);
    std::printf("  the same with lines wrapped: %s ms to the first paint, %s ms a keystroke (aims: under %.0f ms, "
                "under %.0f ms)\n",
                RunCollector::figure(collector.time("editor/open_4mib_wrapped")).c_str(),
                RunCollector::figure(collector.time("editor/keystroke_at_end_wrapped")).c_str(), openAim, keystrokeAim);
    std::printf("  the diff marks after an edit in a 100,000-line file: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("editor/diff_after_edit")).c_str(), diffAim);
    for (const auto& [label, name] : {std::pair{"LF", "workspace/key_to_server_lf"},
                                      std::pair{"CRLF", "workspace/key_to_server_crlf"}})
        std::printf("  key to server, 4 MiB, %s: %s ms, against the editor's own keystroke %s (aim: under %.0f ms)\n",
                    label, RunCollector::figure(collector.time(name), "%.3f").c_str(),
                    RunCollector::figure(collector.ratio(name, "editor/keystroke_at_end"), "%.3f").c_str(),
                    keyToServerAim);
    const bool keysMeasured = collector.time("editor/first_keys_after_open").has_value();
    std::printf("  a 4 MiB file in a tab: the slowest of its first keys %s ms, the median of %zu loads, the worst "
                "load %s ms (aim: under %.0f ms); the interface thread's time once typing pauses %s ms (aim: under "
                "%.0f ms)\n",
                RunCollector::figure(keysMeasured ? RunCollector::median(firstKeysByLoad) : std::nullopt).c_str(),
                firstKeysByLoad.size(),
                RunCollector::figure(keysMeasured && !firstKeysByLoad.empty()
                                         ? std::optional(std::ranges::max(firstKeysByLoad))
                                         : std::nullopt)
                    .c_str(),
                firstKeysAim, RunCollector::figure(collector.time("editor/pause_after_typing")).c_str(), pauseAim);
    std::printf("\nthe finders:\n");
    std::printf("  code search of a literal over %d files: %s ms, ours / rg = %s (aim: within %.1f)\n", checkoutFiles,
                RunCollector::figure(collector.time("search/literal")).c_str(),
                RunCollector::figure(collector.ratio("search/literal", "search/literal_rg")).c_str(), searchAim);
    std::printf("  code search of a regular expression over %d files: %s ms, ours / rg = %s (aim: within %.1f)\n",
                checkoutFiles, RunCollector::figure(collector.time("search/regex")).c_str(),
                RunCollector::figure(collector.ratio("search/regex", "search/regex_rg")).c_str(), searchAim);
    std::printf("  quick open over %d paths: %s ms per keystroke (aim: under %.0f ms)\n", quickOpenPaths,
                RunCollector::figure(collector.time("quick_open/keystroke")).c_str(), quickOpenAim);
    std::printf("  the completion list over %d items: %s ms per keystroke (aim: under %.0f ms)\n", completionItems,
                RunCollector::figure(collector.time("completion/keystroke")).c_str(), completionAim);
    std::printf(
        "  with a server's list of %d items open: %s ms per keystroke, against a list of %d %s (aim: under "
        "%.0f ms)\n",
        serverListItems, RunCollector::figure(collector.time("completion/server_list_keystroke")).c_str(),
        serverListReference,
        RunCollector::figure(
            collector.ratio("completion/server_list_keystroke", "completion/server_list_keystroke_reference"), "%.2f")
            .c_str(),
        serverListAim);
    const ServerListHolds holds = serverListHolds[serverListItems];
    std::printf("  with a server's list of %d items: the longest key, typed or erased, %.1f ms, the list's arrival "
                "held the interface thread %.1f ms (aim: no hold over %.0f ms)\n",
                serverListItems, holds.key, holds.arrival, holdAim);
    std::printf("  a keystroke on a line with %d findings: %s ms, against the same line without them %s (aim: under "
                "%.0f ms)\n",
                lineFindings, RunCollector::figure(collector.time("editor/keystroke_among_findings")).c_str(),
                RunCollector::figure(
                    collector.ratio("editor/keystroke_among_findings", "editor/keystroke_without_findings"), "%.2f")
                    .c_str(),
                findingsKeyAim);
    return collector.anyFailed() ? 1 : 0;
}
