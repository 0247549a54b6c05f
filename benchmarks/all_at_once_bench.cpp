// Typing while the rest of the app is busy, all in this one process: the
// large bench's first sync into an empty account on the stand-in backend, the
// first scan of a checkout of 100,000 files (started again each time it ends)
// and a terminal flooded with 50 MB of coloured lines (likewise), all under
// way together. Keys are typed into an editor at a person's pace, each timed
// from its place in the event queue to the end of the editor's next paint.
// Prints the median and the slowest of the keys typed while all three ran
// (aims: 16 ms and 50 ms) against the same keys typed with nothing else
// running, and the longest hold of the interface thread meanwhile.

#include "bench_builder.h"
#include "bench_git.h"
#include "big_checkout.h"
#include "hold_watch.h"
#include "sync_account.h"
#include "terminal_stream.h"
#include "widget_bench.h"

#include "code/workspace/code_workspace.h"
#include "code/workspace/diff_editor_proxy.h"
#include "editor/diff_editor.h"
#include "editor/diff_editor_style.h"
#include "editor/diff_editor_view.h"
#include "editor/unified_text_view.h"
#include "platform/defaults.h"
#include "terminal/terminal.h"
#include "terminal/terminal_environment.h"
#include "terminalview/terminal_view.h"
#include "text/syntax_language.h"

#ifdef WITH_SECRET_SERVICE
#include "secret_service_session.h"
#endif

#include <QDateTime>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr double medianAim = 16;
constexpr double slowestAim = 50;
constexpr qsizetype floodBytes = 50 * 1024 * 1024;
// A fast typist's pace.
constexpr auto keyInterval = 40ms;
constexpr int quietKeys = 100;

// Keys typed into `typedInto` one at a time, each timed from its posting to
// the end of the next paint of `painted` and kept in the list it was typed
// for; a key is typed only once the one before it has painted.
class KeyToPaint : public QObject {
public:
    KeyToPaint(QWidget& typedInto, QWidget& painted) : m_typedInto(typedInto), m_painted(painted)
    {
        m_painted.installEventFilter(this);
    }

    // Posts the next key, unless the last one has not painted yet.
    void type(std::vector<double>& timedInto)
    {
        if (m_posted)
            return;
        m_timedInto = &timedInto;
        QCoreApplication::postEvent(&m_typedInto, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s));
        QCoreApplication::postEvent(&m_typedInto, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_s));
        m_posted = std::chrono::steady_clock::now();
    }

    bool waits() const { return m_posted.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_painted || event->type() != QEvent::Paint || !m_posted)
            return false;
        // The paint runs here, inside the paint the toolkit set up, so the
        // time taken includes it.
        m_painted.removeEventFilter(this);
        QCoreApplication::sendEvent(&m_painted, event);
        m_painted.installEventFilter(this);
        m_timedInto->push_back(WidgetBenchApp::millisecondsSince(*std::exchange(m_posted, std::nullopt)));
        return true;
    }

private:
    QWidget& m_typedInto;
    QWidget& m_painted;
    std::optional<std::chrono::steady_clock::time_point> m_posted;
    std::vector<double>* m_timedInto = nullptr;
};

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

double slowest(const std::vector<double>& values)
{
    return values.empty() ? 0 : std::ranges::max(values);
}

// A source file of a few thousand lines, the caret at its end.
QString editedText()
{
    QString text;
    for (int line = 0; line < 5'000; ++line)
        text += u"    total += item_%1 * %1; // keeps a running sum\n"_s.arg(line);
    return text;
}

// The scans of the checkout, one after another, each in a workspace of its own.
class Scans {
public:
    Scans(Defaults& settings, QString drafts, QString checkout)
        : m_settings(settings), m_drafts(std::move(drafts)), m_checkout(std::move(checkout))
    {}

    // Starts the next scan once the last one has ended.
    void keepGoing()
    {
        if (m_workspace && !scanned())
            return;
        if (m_workspace)
            ++m_finished;
        m_workspace = std::make_unique<CodeWorkspace>(m_settings, Drafts(m_drafts));
        m_workspace->openCheckout(m_checkout);
    }
    bool running() const { return m_workspace && !scanned(); }
    int finished() const { return m_finished; }

private:
    bool scanned() const
    {
        return m_workspace->checkoutScan().scan().has_value() && !m_workspace->checkoutScan().isScanning();
    }

    Defaults& m_settings;
    QString m_drafts;
    QString m_checkout;
    std::unique_ptr<CodeWorkspace> m_workspace;
    int m_finished = 0;
};

// The flood through a terminal's pty into its painted view, started again
// each time `cat` ends.
class Floods {
public:
    Floods(QWidget& host, QString stream, QString folder)
        : m_host(host), m_stream(std::move(stream)), m_folder(std::move(folder))
    {}

    void keepGoing()
    {
        if (m_terminal && !m_terminal->hasEnded())
            return;
        if (m_terminal)
            ++m_finished;
        m_view.reset();
        m_terminal = std::make_unique<Terminal>();
        m_view = std::make_unique<TerminalView>(m_terminal.get(), &m_host);
        m_view->setGeometry(0, 440, 800, 360);
        m_view->show();
        if (!m_terminal->start({.program = u"/bin/cat"_s,
                                .arguments = {m_stream},
                                .environment = TerminalEnvironment::build(),
                                .folder = m_folder}))
            qFatal("could not start cat in a terminal");
    }
    bool running() const { return m_terminal && !m_terminal->hasEnded(); }
    int finished() const { return m_finished; }

private:
    QWidget& m_host;
    QString m_stream;
    QString m_folder;
    std::unique_ptr<Terminal> m_terminal;
    std::unique_ptr<TerminalView> m_view;
    int m_finished = 0;
};

} // namespace

int main(int argc, char** argv)
{
#ifdef WITH_SECRET_SERVICE
    enterSecretServiceSession(argc, argv);
    qputenv("TAVRIN_TEST_HOST", "1");
#endif
    WidgetBenchApp app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    const std::optional<BenchGit> git = BenchGit::in(dir.path());
    if (!git)
        return 1;
    std::fprintf(stderr, "Building the large bench, a checkout of %d files and the terminal's stream...\n",
                 BigCheckout::fileCount);
    const QString store = buildBench(dir.filePath(u"large.store"_s), largeBench);
    const QString checkout = dir.filePath(u"checkout"_s);
    BigCheckout::make(*git, checkout);
    const QString stream = dir.filePath(u"stream.txt"_s);
    if (!writeTerminalStream(stream, floodBytes))
        qFatal("could not write the terminal's stream");
    SyncAccount account;
    if (!account.failure.isEmpty() || !account.emptyAccount())
        qFatal("no account to sync with: %s", qPrintable(account.failure));
    std::unique_ptr<ModelContext> bench = openBuiltBench(store);

    QWidget host;
    WidgetBenchApp::showHost(host, QSize(1200, 800));
    DiffEditorProxy proxy;
    DiffEditor editor(&host);
    editor.setGeometry(0, 0, 1200, 440);
    editor.show();
    const QString text = editedText();
    proxy.load({text, text, DiffEditorSurface::Scroll::reset, SyntaxLanguage::forPath(u"sum.c"_s)});
    editor.setEditor(proxy, DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0), false);
    UnifiedTextView& typed = editor.view()->textView();
    typed.setFocus();
    QKeyEvent toTheEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(&typed, &toTheEnd);
    KeyToPaint keys(typed, *typed.viewport());
    // With nothing else under way, with all three, and with some of them (one
    // has ended and is about to start again).
    std::vector<double> quiet, alongside, partly;
    WidgetBenchApp::waitFor([] { return true; });

    // The reference: the same keys with nothing else under way.
    QTimer pace;
    pace.setInterval(keyInterval);
    QObject::connect(&pace, &QTimer::timeout, &pace, [&] { keys.type(quiet); });
    pace.start();
    if (!WidgetBenchApp::waitFor([&] { return quiet.size() >= quietKeys; }, 60s))
        qFatal("the quiet keys never painted");
    pace.stop();
    WidgetBenchApp::waitFor([&] { return !keys.waits(); });

    Defaults settings(dir.filePath(u"settings.ini"_s));
    Scans scans(settings, dir.filePath(u"drafts"_s), checkout);
    Floods floods(host, stream, dir.path());
    std::optional<QString> syncFailure;
    bool synced = false;
    HoldWatch watch;
    watch.start();
    const auto started = std::chrono::steady_clock::now();
    QObject round;
    using Answer = std::expected<CloudStore::Result, CloudStore::SyncError>;
    CloudStore::sync(account.handle, *bench, CloudStore::Marks{}, CloudStore::Policy{}, QDateTime::currentDateTimeUtc(),
                     account.device, &round, [&](const Answer& answer) {
                         if (!answer)
                             syncFailure = answer.error().errorDescription();
                         synced = true;
                     });
    QObject::disconnect(&pace, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(&pace, &QTimer::timeout, &pace, [&] {
        scans.keepGoing();
        floods.keepGoing();
        keys.type(scans.running() && floods.running() ? alongside : partly);
    });
    pace.start();
    if (!WidgetBenchApp::waitFor([&] { return synced; }, longestWait))
        qFatal("the sync round never ended");
    const double syncSeconds = WidgetBenchApp::millisecondsSince(started) / 1e3;
    const double hold = watch.longestMilliseconds();
    watch.stop();
    pace.stop();
    WidgetBenchApp::waitFor([&] { return !keys.waits(); });
    if (syncFailure)
        qFatal("the sync round failed: %s", qPrintable(*syncFailure));

    std::printf("all at once: the large bench's first sync (%.1f s), %d scans of a checkout of %d files and %d "
                "floods of %lld MB through a terminal\n",
                syncSeconds, scans.finished(), BigCheckout::fileCount, floods.finished(), qlonglong(floodBytes >> 20));
    std::printf("  a key typed in the editor to its paint, with all three running (%zu keys): median %.1f ms "
                "(aim: %.0f ms), slowest %.1f ms (aim: %.0f ms)\n",
                alongside.size(), median(alongside), medianAim, slowest(alongside), slowestAim);
    std::printf("  the same with nothing else running (%zu keys): median %.1f ms, slowest %.1f ms; busy / quiet "
                "medians = %.2f\n",
                quiet.size(), median(quiet), slowest(quiet),
                median(quiet) > 0 ? median(alongside) / median(quiet) : 0.0);
    std::printf("  keys typed while a scan or a flood was starting again (%zu keys): median %.1f ms, slowest %.1f ms\n",
                partly.size(), median(partly), slowest(partly));
    std::printf("  longest hold of the interface thread meanwhile: %.1f ms\n", hold);
    std::printf("memory after: %.0f MB\n", WidgetBenchApp::residentMegabytes());
    return alongside.empty() ? 1 : 0;
}
