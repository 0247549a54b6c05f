// Typing while the rest of the app is busy, all in this one process: the
// large bench's first sync into an empty account on the stand-in backend
// (which answers on a thread of its own, as a server elsewhere would), the
// first scan of a checkout of 100,000 files (started again each time it ends)
// and a terminal flooded with 50 MB of coloured lines (likewise), all under
// way together. Keys are typed into an editor at a person's pace from a
// thread of their own, each timed from the moment it is typed to the end of
// the editor's paint after it.
// Prints the median and the slowest of the keys typed while all three ran
// (aims: 16 ms and 50 ms) against the same keys typed with nothing else
// running, and the longest hold of the interface thread meanwhile.

#include "bench_builder.h"
#include "bench_git.h"
#include "big_checkout.h"
#include "hold_watch.h"
#include "sample_figures.h"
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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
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

// A typist on a thread of its own: a key into `typedInto` every
// `keyInterval`, each timed from the moment it was typed, whatever the
// interface thread was doing then, to the end of the first paint of `painted`
// after the key was handled. A key is typed only once the one before it has
// painted.
class Typist : public QObject {
public:
    Typist(QWidget& typedInto, QWidget& painted) : m_typedInto(typedInto), m_painted(painted)
    {
        m_typedInto.installEventFilter(this);
        m_painted.installEventFilter(this);
    }
    ~Typist() override { stop(); }

    // Types until `stop`, the times going into `timedInto`.
    void start(std::vector<double>& timedInto)
    {
        m_timedInto = &timedInto;
        m_thread = std::jthread([this](const std::stop_token& stopping) {
            while (!stopping.stop_requested()) {
                std::this_thread::sleep_for(keyInterval);
                if (m_typed.load() != 0)
                    continue;
                m_typed.store(std::chrono::steady_clock::now().time_since_epoch().count());
                QCoreApplication::postEvent(&m_typedInto,
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s));
                QCoreApplication::postEvent(&m_typedInto,
                                            new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_s));
            }
        });
    }
    // Types no more; a key typed already may still be waiting for its paint.
    void stop() { m_thread = {}; }
    bool waits() const { return m_typed.load() != 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_typedInto && event->type() == QEvent::KeyPress && m_typed.load() != 0) {
            m_handled = true;
            return false;
        }
        if (watched != &m_painted || event->type() != QEvent::Paint || !m_handled)
            return false;
        // The paint runs here, inside the paint the toolkit set up, so the
        // time taken includes it.
        m_painted.removeEventFilter(this);
        QCoreApplication::sendEvent(&m_painted, event);
        m_painted.installEventFilter(this);
        const auto typed = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_typed.load()));
        m_timedInto->push_back(WidgetBenchApp::millisecondsSince(typed));
        m_handled = false;
        m_typed.store(0);
        return true;
    }

private:
    QWidget& m_typedInto;
    QWidget& m_painted;
    std::jthread m_thread;
    // When the key waiting for its paint was typed; 0 when none waits.
    std::atomic<std::chrono::steady_clock::rep> m_typed{0};
    // The waiting key has been handled; interface thread only.
    bool m_handled = false;
    std::vector<double>* m_timedInto = nullptr;
};

// A source file of a few thousand lines, the caret at its end.
QString editedText()
{
    QString text;
    for (int line = 0; line < 5'000; ++line)
        text += u"    total += item_%1 * %1; // keeps a running sum\n"_s.arg(line);
    return text;
}

// The scans of the checkout, one after another, in one workspace that opened
// it: a user opens a checkout once and it is scanned again and again, and a
// workspace opened anew for each scan would write its settings and the
// agents' files each time as well.
class Scans {
public:
    Scans(Defaults& settings, const QString& drafts, const QString& checkout) : m_workspace(settings, Drafts(drafts))
    {
        m_workspace.openCheckout(checkout);
    }

    // Starts the next scan once the last one has ended, so that one runs
    // whenever a key is typed.
    void keepGoing()
    {
        if (!m_workspace.checkoutScan().scan().has_value() || m_workspace.checkoutScan().isScanning())
            return;
        ++m_finished;
        m_workspace.checkoutScan().rescan();
    }
    int finished() const { return m_finished; }

private:
    CodeWorkspace m_workspace;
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
    SyncAccount account(SyncAccount::Serving::apart);
    // A new account, empty; the stand-in's database is its thread's from here.
    if (!account.failure.isEmpty())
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
    editor.setEditor(proxy, DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0), Wrapping::off);
    UnifiedTextView& typed = editor.view()->textView();
    typed.setFocus();
    QKeyEvent toTheEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(&typed, &toTheEnd);
    Typist keys(typed, *typed.viewport());
    // With nothing else under way, and with all three.
    std::vector<double> quiet, alongside;
    WidgetBenchApp::waitFor([] { return true; });

    // The reference: the same keys with nothing else under way.
    keys.start(quiet);
    if (!WidgetBenchApp::waitFor([&] { return quiet.size() >= quietKeys; }, 60s))
        qFatal("the quiet keys never painted");
    keys.stop();
    WidgetBenchApp::waitFor([&] { return !keys.waits(); });

    Defaults settings(dir.filePath(u"settings.ini"_s));
    Scans scans(settings, dir.filePath(u"drafts"_s), checkout);
    Floods floods(host, stream, dir.path());
    std::optional<QString> syncFailure;
    bool synced = false;
    // The scan and the flood start again whenever they end; the sync round
    // starts once they and the typing are under way.
    QTimer again;
    again.setInterval(10ms);
    QObject::connect(&again, &QTimer::timeout, &again, [&] {
        scans.keepGoing();
        floods.keepGoing();
    });
    scans.keepGoing();
    floods.keepGoing();
    again.start();
    keys.start(alongside);
    HoldWatch watch;
    watch.start();
    const auto started = std::chrono::steady_clock::now();
    QObject round;
    using Answer = std::expected<CloudStore::Result, CloudStore::SyncError>;
    QTimer::singleShot(0, &round, [&] {
        CloudStore::sync(account.handle, *bench, CloudStore::Marks{}, CloudStore::Policy{},
                         QDateTime::currentDateTimeUtc(), account.device, &round, [&](const Answer& answer) {
                             if (!answer)
                                 syncFailure = answer.error().errorDescription();
                             synced = true;
                         });
    });
    if (!WidgetBenchApp::waitFor([&] { return synced; }, longestWait))
        qFatal("the sync round never ended");
    const double syncSeconds = WidgetBenchApp::millisecondsSince(started) / 1e3;
    const double hold = watch.longestMilliseconds();
    watch.stop();
    keys.stop();
    again.stop();
    WidgetBenchApp::waitFor([&] { return !keys.waits(); });
    if (syncFailure)
        qFatal("the sync round failed: %s", qPrintable(*syncFailure));

    std::printf("all at once: the large bench's first sync (%.1f s), %d scans of a checkout of %d files and %d "
                "floods of %lld MB through a terminal\n",
                syncSeconds, scans.finished(), BigCheckout::fileCount, floods.finished(), qlonglong(floodBytes >> 20));
    std::printf("  a key typed in the editor to its paint, with all three running (%zu keys): median %.1f ms "
                "(aim: %.0f ms), slowest %.1f ms (aim: %.0f ms)\n",
                alongside.size(), median(alongside), medianAim, slowest(alongside), slowestAim);
    std::printf("  keys that took more than %.0f ms: %lld\n", slowestAim,
                qlonglong(std::ranges::count_if(alongside, [](double ms) { return ms > slowestAim; })));
    std::printf("  the same with nothing else running (%zu keys): median %.1f ms, slowest %.1f ms; busy / quiet "
                "medians = %.2f\n",
                quiet.size(), median(quiet), slowest(quiet),
                median(quiet) > 0 ? median(alongside) / median(quiet) : 0.0);
    std::printf("  longest hold of the interface thread meanwhile: %.1f ms\n", hold);
    std::printf("memory after: %.0f MB\n", WidgetBenchApp::residentMegabytes());
    return alongside.empty() ? 1 : 0;
}
