// A log file in a window of its own, off screen, in the kit's look:
//   - a 100 MB log, over the size the window edits: from the document's
//     creation to the window's first paint, which shows why it is not edited
//     (aim: under 1 s), and the memory it leaves (aim: under three times the
//     file);
//   - a log just under that size, which the window edits: the same opening,
//     then the editor scrolled to its last line and painted, and a find for a
//     text on its last line lit with the ruler's marks and painted;
//   - for each, the longest the interface thread was held at a time (aim: at
//     most 50 ms for the scroll and the find) and the memory after; for the
//     edited log, also beyond the same window over a log of one line, whose
//     backing store and widgets no file size changes;
//   - the first key typed into the log just under that size, at its end, to
//     its repaint: the text is held once until an edit, so this key is the
//     one that gives the editor a copy of its own (aim: under 16 ms).
// Each is repeated five times and the medians are printed.

#include "editor/diff_editor.h"
#include "editor/diff_editor_view.h"
#include "editor/find_bar.h"
#include "editor/unified_text_view.h"
#include "hold_figures.h"
#include "hold_watch.h"
#include "loose/loose_file.h"
#include "loose/loose_file_view.h"
#include "loose/loose_file_window.h"
#include "platform/defaults.h"
#include "widget_bench.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace Qt::StringLiterals;

constexpr qint64 hugeSize = 100LL << 20;
// Just under the size the window edits.
constexpr qint64 editedSize = LooseFile::maximumTextSize - 4096;

QString hugeLog, editedLog, oneLineLog;
Defaults* defaults = nullptr;
HoldFigures holds;
std::map<std::string, double> memory;

QByteArray logLine(qint64 index)
{
    return "2026-12-28T23:" + QByteArray::number(index / 60 % 60).rightJustified(2, '0') + ":" +
           QByteArray::number(index % 60).rightJustified(2, '0') + ".123Z INFO  request " + QByteArray::number(index) +
           " served in " + QByteArray::number(index % 97) + " ms\n";
}

// The last line's request number, what a find looks for.
qint64 lastLine = 0;

void writeLog(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("could not write %s", qPrintable(path));
    QByteArray chunk;
    qint64 written = 0;
    for (qint64 index = 0;; ++index) {
        const QByteArray line = logLine(index);
        if (written + chunk.size() + line.size() > size)
            break;
        lastLine = index;
        chunk += line;
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            written += chunk.size();
            chunk.clear();
        }
    }
    file.write(chunk);
}

// Counts the paints of a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QObject* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A window over `path`, shown and painted once.
std::unique_ptr<LooseFileWindow> openWindow(const QString& path)
{
    auto window = std::make_unique<LooseFileWindow>(std::make_unique<LooseFile>(QUrl::fromLocalFile(path), *defaults));
    PaintCount painted(&window->view());
    WidgetBenchApp::showHost(*window, QSize(1100, 800));
    WidgetBenchApp::waitFor([&] { return painted.paints > 0; });
    return window;
}

void openToFirstPaint(benchmark::State& state, const QString& path, const std::string& name)
{
    HoldWatch watch;
    for (auto _ : state) {
        const double before = WidgetBenchApp::residentMegabytes();
        watch.start();
        QElapsedTimer clock;
        clock.start();
        auto window = openWindow(path);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        holds.add(name, watch.longestMilliseconds());
        watch.stop();
        // The first opening takes the most; later ones reuse what it freed.
        memory[name] = std::max(memory[name], WidgetBenchApp::residentMegabytes() - before);
        if (name == "edited" && !window->view().editor()) {
            state.SkipWithError("the window does not edit the file");
            return;
        }
    }
}

// The window's editor; none, with the run marked failed, where it edits nothing.
DiffEditorView* editorOf(LooseFileWindow& window, benchmark::State& state)
{
    DiffEditor* editor = window.view().editor();
    DiffEditorView* view = editor ? editor->view() : nullptr;
    if (!view)
        state.SkipWithError("the window does not edit the file");
    return view;
}

enum class Step { scrollToEnd, find };

void stepInEditor(benchmark::State& state, Step step, const std::string& name)
{
    auto window = openWindow(editedLog);
    DiffEditorView* view = editorOf(*window, state);
    if (!view)
        return;
    const QString wanted = u"request %1 served"_s.arg(lastLine);
    if (step == Step::find) {
        // The string stands once in the text, on its last line, as the
        // find bar counts it.
        FindBar& bar = FindBar::of(*view);
        bar.open(FindBar::Rows::findOnly);
        bar.findField().setText(wanted);
        const bool once = bar.count() == u"1 found"_s;
        bar.close();
        if (!once) {
            state.SkipWithError("the find does not light the last line alone");
            return;
        }
    }
    HoldWatch watch;
    for (auto _ : state) {
        view->goToLine(1);
        view->setFindString(std::nullopt);
        window->repaint();
        watch.start();
        QElapsedTimer clock;
        clock.start();
        switch (step) {
        case Step::scrollToEnd:
            view->goToLine(view->lineCount());
            break;
        case Step::find:
            // The repaint below marks the match on the ruler.
            view->setFindString(wanted);
            break;
        }
        window->repaint();
        WidgetBenchApp::waitFor([] { return true; });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        holds.add(name, watch.longestMilliseconds());
        watch.stop();
    }
}

void firstKey(benchmark::State& state)
{
    for (auto _ : state) {
        auto window = openWindow(editedLog);
        DiffEditorView* view = editorOf(*window, state);
        if (!view)
            return;
        UnifiedTextView& text = view->textView();
        QTest::keyClick(&text, Qt::Key_End, Qt::ControlModifier);
        // What the opening left to the pool is done, as by the time a person types.
        QThreadPool::globalInstance()->waitForDone();
        WidgetBenchApp::waitFor([] { return true; });
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&text, 'x');
        window->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!text.text().endsWith(u'x')) {
            state.SkipWithError("the key did not reach the text");
            return;
        }
    }
}

std::optional<double> memoryOf(const std::string& name)
{
    const auto found = memory.find(name);
    return found == memory.end() ? std::nullopt : std::optional(found->second);
}

// The memory a window took against the size of its file.
std::optional<double> perFile(const std::optional<double>& taken, qint64 size)
{
    return taken ? std::optional(*taken / (double(size) / (1 << 20))) : std::nullopt;
}

// The memory the window over the log just under the edited size took beyond
// the same window over a log of one line: what the window takes for itself,
// its widgets and backing store, is not what the file costs.
std::optional<double> editedBeyondWindow()
{
    const std::optional<double> edited = memoryOf("edited");
    const std::optional<double> window = memoryOf("one line");
    return edited && window ? std::optional(*edited - *window) : std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    Defaults settings(dir.filePath(u"settings.ini"_s));
    defaults = &settings;
    hugeLog = dir.filePath(u"huge.log"_s);
    editedLog = dir.filePath(u"edited.log"_s);
    oneLineLog = dir.filePath(u"one-line.log"_s);
    // The edited log's last, which the find looks for, is written last.
    writeLog(oneLineLog, logLine(0).size());
    writeLog(hugeLog, hugeSize);
    writeLog(editedLog, editedSize);

    const auto manual = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
    };
    manual(benchmark::RegisterBenchmark("open/100_MB", openToFirstPaint, hugeLog, "huge"));
    manual(benchmark::RegisterBenchmark("open/one_line", openToFirstPaint, oneLineLog, "one line"));
    manual(benchmark::RegisterBenchmark("open/4_MB", openToFirstPaint, editedLog, "edited"));
    manual(benchmark::RegisterBenchmark("scroll_to_end/4_MB", stepInEditor, Step::scrollToEnd, "scroll"));
    manual(benchmark::RegisterBenchmark("find/4_MB", stepInEditor, Step::find, "find"));
    manual(benchmark::RegisterBenchmark("first_key/4_MB", firstKey));
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    const auto median = [&](const char* name) { return RunCollector::figure(collector.time(name, "median"), "%.1f"); };
    std::printf("\na log of 100 MB, which the window shows it does not edit:\n");
    std::printf("  open to first paint: %s ms (aim: under 1000 ms); longest hold %s ms; memory it takes %s MB, %s × "
                "the file (aim: under 3 ×)\n",
                median("open/100_MB").c_str(), holds.longest("huge").c_str(),
                RunCollector::figure(memoryOf("huge"), "%.1f").c_str(),
                RunCollector::figure(perFile(memoryOf("huge"), hugeSize), "%.2f").c_str());
    std::printf("a log of %.1f MB, which the window edits:\n", double(editedSize) / (1 << 20));
    std::printf("  open to first paint: %s ms (aim: under 1000 ms); longest hold %s ms; memory it takes %s MB, "
                "%s MB beyond the same window over a log of one line (%s MB): %s × the file (aim: under 3 ×)\n",
                median("open/4_MB").c_str(), holds.longest("edited").c_str(),
                RunCollector::figure(memoryOf("edited"), "%.1f").c_str(),
                RunCollector::figure(editedBeyondWindow(), "%.1f").c_str(),
                RunCollector::figure(memoryOf("one line"), "%.1f").c_str(),
                RunCollector::figure(perFile(editedBeyondWindow(), editedSize), "%.2f").c_str());
    std::printf("  scroll to the last line: %s ms; longest hold %s ms (aim: at most 50 ms)\n",
                median("scroll_to_end/4_MB").c_str(), holds.longest("scroll").c_str());
    std::printf("  find on the last line: %s ms; longest hold %s ms (aim: at most 50 ms)\n",
                median("find/4_MB").c_str(), holds.longest("find").c_str());
    std::printf("  the first key typed at its end, to the repaint: %s ms (aim: under 16 ms)\n",
                median("first_key/4_MB").c_str());
    std::printf("memory after: %.0f MB\n", WidgetBenchApp::residentMegabytes());
    return collector.anyFailed() ? 1 : 0;
}
