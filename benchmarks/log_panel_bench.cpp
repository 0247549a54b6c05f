// The log panel over a history of 50,000 commits made at start-up with
// git fast-import in a private temporary folder: from the panel coming on
// screen to its first 50 commits painted, against git's own
// `git log -50 --first-parent` of the same commits in the same run.

#include "checkout_bench_folder.h"
#include "codeview/log_panel.h"
#include "codeview/log_row.h"
#include "run_collector.h"
#include "widget_bench.h"

#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace Qt::StringLiterals;

constexpr int commitCount = 50'000;
constexpr qsizetype shownCount = 50;
constexpr double firstPageAim = 50;

QString checkoutFolder;
const BenchGit* benchGit = nullptr;
CodeWorkspace* workspace = nullptr;
LogPanel* panel = nullptr;

QByteArray runGit(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(benchGit->environment);
    process.setWorkingDirectory(checkoutFolder);
    process.start(benchGit->program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("git failed: %s", process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// One file changed by every commit, each commit with a message of its own.
void makeHistory()
{
    runGit({u"init"_s, u"--quiet"_s, u"--initial-branch=main"_s});
    QByteArray stream;
    stream.reserve(commitCount * 200);
    for (int index = 0; index < commitCount; ++index) {
        const QByteArray number = QByteArray::number(index);
        const QByteArray message = "Change number " + number + " of the history\n";
        const QByteArray content = "value " + number + "\n";
        stream += "commit refs/heads/main\nmark :" + QByteArray::number(index + 1) + "\nauthor Bench <b@example.com> " +
                  QByteArray::number(1'600'000'000 + index * 60) + " +0000\ncommitter Bench <b@example.com> " +
                  QByteArray::number(1'600'000'000 + index * 60) + " +0000\ndata " +
                  QByteArray::number(message.size()) + '\n' + message;
        if (index > 0)
            stream += "from :" + QByteArray::number(index) + '\n';
        stream += "M 644 inline value.txt\ndata " + QByteArray::number(content.size()) + '\n' + content + '\n';
    }
    runGit({u"fast-import"_s, u"--quiet"_s}, stream);
    runGit({u"reset"_s, u"--quiet"_s, u"--hard"_s, u"main"_s});
}

void firstPage(benchmark::State& state)
{
    for (auto _ : state) {
        // Opening the checkout again forgets its log; its scan settles before
        // the clock starts.
        panel->hide();
        workspace->openCheckout(checkoutFolder);
        if (!WidgetBenchApp::waitFor(
                [] { return workspace->checkoutScan().scan().has_value() && !workspace->checkoutScan().isScanning(); }))
            state.SkipWithError("no scan");
        const auto start = std::chrono::steady_clock::now();
        panel->show();
        if (!WidgetBenchApp::waitFor([] { return panel->rows().size() == shownCount; }))
            state.SkipWithError("no log");
        WidgetBenchApp::settle();
        panel->repaint();
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
    }
}

void gitLog(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray out = runGit({u"log"_s, u"-50"_s, u"--first-parent"_s, u"--format=%H %P %an %at %s"_s});
        if (out.count('\n') != shownCount)
            state.SkipWithError("git listed another number of commits");
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    CheckoutBenchFolder folder;
    if (!folder.isValid())
        return 1;
    benchGit = &folder.git();
    checkoutFolder = folder.path(u"checkout"_s);
    QDir().mkpath(checkoutFolder);
    makeHistory();

    QWidget shown;
    WidgetBenchApp::showHost(shown, QSize(320, 900));
    CodeWorkspace& code = folder.workspace();
    workspace = &code;
    LogPanel log(code, &shown);
    log.setGeometry(shown.rect());
    panel = &log;

    benchmark::RegisterBenchmark("log/first_50_painted", firstPage)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("log/git_log_50", gitLog)->Unit(benchmark::kMillisecond)->UseManualTime();
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\nthe log panel over a history of %d commits:\n", commitCount);
    std::printf("  its first %lld commits, from showing to painted: %s ms (aim: under %.0f ms; git log of the same: %s "
                "ms, ratio %s)\n",
                static_cast<long long>(shownCount),
                RunCollector::figure(collector.time("log/first_50_painted")).c_str(), firstPageAim,
                RunCollector::figure(collector.time("log/git_log_50")).c_str(),
                RunCollector::figure(collector.ratio("log/first_50_painted", "log/git_log_50")).c_str());
    return collector.anyFailed() ? 1 : 0;
}
