// The review gate on a large change: a patch of 300 files and 20,000 changed
// lines read into the gate's files, to the gate screen shown with the first
// file's diff painted; and moving from one file to the next, to the new
// file's diff painted.

#include "gate/diff_body.h"
#include "gate/diff_body_canvas.h"
#include "gate/gate_diff_column.h"
#include "gate/gate_side_panels.h"
#include "gate/gate_view.h"
#include "gate/gate_view_state.h"
#include "gate/patch_file.h"
#include "model/bench_schema.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "platform/store/model_context.h"
#include "widget_bench.h"

#include <QString>

#include <memory>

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

// An open change with its reading record in a store in memory, and the
// screen's state over its files.
struct OpenChange {
    std::unique_ptr<ModelContext> context = std::move(*ModelContext::open(
        {StoreConfiguration{QStringLiteral("bench"), QString(), benchSchema()}}));
    Project* project = context->insert(ModelObject::make<Project>(
        QStringLiteral("Shop"), nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt,
        QString()));
    RemoteSource* remote = context->insert(ModelObject::make<RemoteSource>(
        QStringLiteral("acme"), QStringLiteral("shop"), QStringLiteral("R_shop"), Provider::github));
    ReviewRecord* record =
        context->insert(ModelObject::make<ReviewRecord>(QStringLiteral("PR_12"), QString(40, u'b')));

    OpenChange()
    {
        project->setRemote(remote);
        record->setProject(project);
        context->save();
    }

    GateViewState::Inputs inputs(QList<GateFile> files) const
    {
        GateViewState::Inputs inputs;
        inputs.subject = GateSubject{.number = 12,
                                     .nodeID = QStringLiteral("PR_12"),
                                     .title = QStringLiteral("Move every module onto the new compute"),
                                     .headRefOid = QString(40, u'b'),
                                     .headRefName = QStringLiteral("compute"),
                                     .baseRefName = QStringLiteral("main"),
                                     .mergeable = MergeableState::mergeable,
                                     .createdAt = QDateTime::currentDateTimeUtc().addDays(-2),
                                     .changedFileCount = files.size()};
        inputs.files = std::move(files);
        inputs.record = record;
        inputs.remote = remote;
        return inputs;
    }
};

// The gate screen over a change, shown in the host.
struct ShownGate {
    GateViewState state;
    AddressOpener opener{[](const QUrl&) {}, [](const QUrl&) { return false; }};
    GateView view{state, opener, host};

    ShownGate(const OpenChange& change, QList<GateFile> files) : state(*change.context, change.inputs(std::move(files)))
    {
        installGateSidePanels(view, state, opener);
        view.resize(host->size());
        view.show();
        WidgetBenchApp::settle();
    }

    // Paints the diff as a frame would; false when it shows no rows.
    bool paintDiff()
    {
        view.diffColumn()->repaint();
        const DiffBody* body = view.diffColumn()->body();
        return body->isVisible() && !body->canvas()->content().rows.isEmpty();
    }
};

// From the patch text of the whole change to the gate shown with the first
// file's diff painted.
void openChange(benchmark::State& s)
{
    const QString patch = changePatch();
    const OpenChange change;
    for (auto _ : s) {
        QList<GateFile> files = gateFilesOf(patch);
        if (files.size() != changeFiles)
            s.SkipWithError("the patch did not split into its files");
        ShownGate gate(change, std::move(files));
        if (!gate.paintDiff())
            s.SkipWithError("the first file's diff did not show");
    }
}

// From one file to the next, to the new file's diff painted.
void nextFile(benchmark::State& s)
{
    const OpenChange change;
    ShownGate gate(change, gateFilesOf(changePatch()));
    gate.paintDiff();
    for (auto _ : s) {
        if (!gate.state.moveSelection(1))
            gate.state.setSelection(0);
        WidgetBenchApp::settle();
        if (!gate.paintDiff())
            s.SkipWithError("the next file's diff did not show");
    }
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    QWidget shown;
    WidgetBenchApp::showHost(shown, QSize(1440, 900));
    host = &shown;

    benchmark::RegisterBenchmark("gate/open_change", openChange)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gate/next_file", nextFile)->Unit(benchmark::kMillisecond);
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\nthe review gate on a change of %d files and %d changed lines:\n", changeFiles,
                changedLines);
    std::printf("  reading the change to the gate shown with the first file's diff painted: %s ms (aim: under %.0f "
                "ms)\n",
                RunCollector::figure(collector.time("gate/open_change")).c_str(), openAim);
    std::printf("  moving to the next file, to its diff painted: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("gate/next_file")).c_str(), nextFileAim);
    return collector.anyFailed() ? 1 : 0;
}
