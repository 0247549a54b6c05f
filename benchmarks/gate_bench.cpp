// The review gate's diff body on a large change: a patch of 300 files and
// 20,000 changed lines read into the gate's files, to the first file's diff
// painted; and moving from one file to the next, to the new file painted.

#include "gate/diff_body.h"
#include "gate/patch_file.h"
#include "widget_bench.h"

#include <QString>

namespace {

constexpr double openAim = 300;
constexpr double nextFileAim = 16;
constexpr int changeFiles = 300;
constexpr int changedLines = 20'000;
constexpr int hunksPerFile = 4;

QWidget* host = nullptr;

// One file's part of a git patch: hunks of context around added and removed
// lines of C, `changed` lines in all.
QString filePatch(int file, int changed)
{
    QString text = QStringLiteral("diff --git a/src/module_%1.c b/src/module_%1.c\nindex 1111111..2222222 100644\n"
                                  "--- a/src/module_%1.c\n+++ b/src/module_%1.c\n")
                       .arg(file);
    int line = 1;
    for (int hunk = 0; hunk < hunksPerFile; ++hunk) {
        const int removed = changed / hunksPerFile / 2;
        const int added = changed / hunksPerFile - removed;
        text += QStringLiteral("@@ -%1,%2 +%1,%3 @@ int function_%4(void)\n").arg(line).arg(removed + 6).arg(added + 6).arg(hunk);
        for (int i = 0; i < 3; ++i)
            text += QStringLiteral(" int context_%1 = %1; /* kept */\n").arg(line + i);
        for (int i = 0; i < removed; ++i)
            text += QStringLiteral("-    total -= compute(%1, \"old text\"); // removed\n").arg(i);
        for (int i = 0; i < added; ++i)
            text += QStringLiteral("+    total += compute(%1, \"new text\"); // added\n").arg(i);
        for (int i = 0; i < 3; ++i)
            text += QStringLiteral(" return context_%1;\n").arg(line + i);
        line += 200;
    }
    return text;
}

QString changePatch()
{
    QString patch;
    for (int file = 0; file < changeFiles; ++file)
        patch += filePatch(file, changedLines / changeFiles);
    return patch;
}

// The forge's files of a patch as the gate reads them.
QList<GateFile> gateFilesOf(const QString& patch)
{
    QList<ChangedFile> changed;
    for (const PatchFile& file : PatchFile::split(patch))
        changed.append({.sha = QStringLiteral("0123456789012345678901234567890123456789"),
                        .filename = file.newPath,
                        .patch = file.diff});
    return GateFile::fromChangedFiles(changed);
}

DiffBody::Input inputOf(const GateFile& file)
{
    return {file, DiffMode::unified, QStringLiteral("GitHub"), {}, [](qint64) {}};
}

// From the patch text of the whole change to the first file's diff painted.
void openChange(benchmark::State& s)
{
    const QString patch = changePatch();
    for (auto _ : s) {
        const QList<GateFile> files = gateFilesOf(patch);
        DiffBody body(host);
        body.resize(host->size());
        body.show();
        body.setInput(inputOf(files.first()));
        WidgetBenchApp::settle();
        body.repaint();
        if (files.size() != changeFiles)
            s.SkipWithError("the patch did not split into its files");
    }
}

// From one file to the next, to the new file painted.
void nextFile(benchmark::State& s)
{
    const QList<GateFile> files = gateFilesOf(changePatch());
    DiffBody body(host);
    body.resize(host->size());
    body.show();
    qsizetype index = 0;
    body.setInput(inputOf(files.at(index)));
    body.repaint();
    for (auto _ : s) {
        index = (index + 1) % files.size();
        body.setInput(inputOf(files.at(index)));
        WidgetBenchApp::settle();
        body.repaint();
    }
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    QWidget shown;
    // The diff column of a gate in a 1440-pixel window.
    WidgetBenchApp::showHost(shown, QSize(860, 820));
    host = &shown;

    benchmark::RegisterBenchmark("gate/open_change", openChange)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gate/next_file", nextFile)->Unit(benchmark::kMillisecond);
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\nthe review gate's diff body on a change of %d files and %d changed lines:\n", changeFiles,
                changedLines);
    std::printf("  reading the change to the first file's diff painted: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("gate/open_change")).c_str(), openAim);
    std::printf("  moving to the next file, to its diff painted: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("gate/next_file")).c_str(), nextFileAim);
    return collector.anyFailed() ? 1 : 0;
}
