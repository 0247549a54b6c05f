// The code editor on large files: opening a 4 MiB source file to its first
// paint, a keystroke at the end of it to the repaint, and the diff against
// the base worked out again after an edit in a 100,000-line file.

#include "code/workspace/diff_editor_proxy.h"
#include "editor/diff_editor.h"
#include "editor/diff_editor_view.h"
#include "editor/unified_text_view.h"
#include "widget_bench.h"

#include <QTest>

#include <chrono>

namespace {

constexpr double openAim = 200;
constexpr double keystrokeAim = 16;
constexpr double diffAim = 50;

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

// A C file's text shown in an editor filling the host, unchanged from its base.
struct ShownFile {
    DiffEditorProxy proxy;
    DiffEditor slot{host};

    explicit ShownFile(const QString& text)
    {
        slot.resize(host->size());
        slot.show();
        proxy.load({text, text, false, cLanguage, true});
        slot.setEditor(proxy, DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0), false);
    }
};

// From the text in memory to the editor painted on screen.
void openLargeFile(benchmark::State& s)
{
    const QString text = sourceOfSize(4 * 1024 * 1024);
    for (auto _ : s) {
        ShownFile file(text);
        file.slot.repaint();
    }
}

// One character typed at the end of the 4 MiB file, to the editor repainted.
void typeAtTheEnd(benchmark::State& s)
{
    const QString text = sourceOfSize(4 * 1024 * 1024);
    ShownFile file(text);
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
        view.hunkFrames();
        s.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (view.diff().hunks.size() != 1)
        s.SkipWithError("the edit did not make one hunk");
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    QWidget shown;
    WidgetBenchApp::showHost(shown, QSize(1280, 780));
    host = &shown;

    benchmark::RegisterBenchmark("editor/open_4mib", openLargeFile)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/keystroke_at_end", typeAtTheEnd)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/diff_after_edit", diffAfterAnEdit)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\nthe code editor on large files:\n");
    std::printf("  opening a 4 MiB source file to its first paint: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("editor/open_4mib")).c_str(), openAim);
    std::printf("  a keystroke at its end to the repaint: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("editor/keystroke_at_end")).c_str(), keystrokeAim);
    std::printf("  the diff marks after an edit in a 100,000-line file: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("editor/diff_after_edit")).c_str(), diffAim);
    return collector.anyFailed() ? 1 : 0;
}
