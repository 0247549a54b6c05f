// The text algorithms against the command-line tools that do the same work,
// each measured in the same run: the line diff against `git diff --minimal`
// (the git process timed end to end on files written once), the fuzzy ranking
// of repository paths against `fzf --filter` reading the same list on stdin,
// and the syntax tokenizer's throughput on a large source file. A case whose
// tool is missing says so and is skipped. Prints the ratios at the end.

#include "text/fuzzy_score.h"
#include "text/syntax_language.h"
#include "text/syntax_tokenizer.h"
#include "text/text_lines.h"
#include "text/unified_diff.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <set>

namespace {

using namespace Qt::StringLiterals;

// A fixed seed, so every run measures the same texts.
class Dice {
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}
    // A whole number in [0, bound).
    int below(int bound) { return static_cast<int>(m_engine() % static_cast<unsigned>(bound)); }
    template <typename T, size_t N> const T& pick(const std::array<T, N>& from) { return from[below(int(N))]; }

private:
    std::mt19937 m_engine;
};

constexpr std::array words{
    "core",    "ui",       "widget",   "model",   "view",    "controller", "network",  "storage", "util",
    "common",  "internal", "api",      "handler", "session", "component",  "hook",     "page",    "layout",
    "asset",   "icon",     "config",   "schema",  "parser",  "lexer",      "codegen",  "runtime", "platform",
    "linux",   "editor",   "terminal", "git",     "sync",    "auth",       "billing",  "search",  "index",
    "cache",   "queue",    "worker",   "job",     "metric",  "log",        "trace",    "plugin",  "theme",
    "style",   "fixture",  "mock",     "client",  "server",  "request",    "response", "user",    "account",
    "project", "task",     "diff",     "merge",   "token",   "buffer",     "stream",   "event",   "panel"};
constexpr std::array roots{"src", "lib", "packages", "tests", "docs", "tools", "scripts", "third_party", "apps"};
constexpr std::array extensions{".cpp", ".h", ".ts", ".tsx", ".js", ".py", ".rs", ".go", ".md", ".json", ".swift"};

// A file name in one of the usual spellings: snake_case, kebab-case or
// CamelCase, from one to three words.
QString fileStem(Dice& dice)
{
    const int count = 1 + dice.below(3);
    const int style = dice.below(3);
    QString stem;
    for (int w = 0; w < count; ++w) {
        QString word = QString::fromLatin1(dice.pick(words));
        if (style == 2)
            word[0] = word[0].toUpper();
        else if (w > 0)
            stem += style == 0 ? u'_' : u'-';
        stem += word;
    }
    return stem;
}

QStringList repositoryPaths(int count)
{
    Dice dice(20250101);
    std::set<QString> seen;
    QStringList paths;
    paths.reserve(count);
    while (paths.size() < count) {
        QString path = QString::fromLatin1(dice.pick(roots));
        const int depth = 1 + dice.below(5);
        for (int d = 0; d < depth; ++d)
            path += u'/' + QString::fromLatin1(dice.pick(words)) + (dice.below(4) == 0 ? u"s"_s : QString());
        path += u'/' + fileStem(dice) + QString::fromLatin1(dice.pick(extensions));
        if (seen.insert(path).second)
            paths.append(path);
    }
    return paths;
}

// A line of made-up C-family source.
QString sourceLine(Dice& dice)
{
    switch (dice.below(8)) {
    case 0:
        return u"    // %1 the %2 before the %3"_s.arg(QString::fromLatin1(dice.pick(words)),
                                                       QString::fromLatin1(dice.pick(words)),
                                                       QString::fromLatin1(dice.pick(words)));
    case 1:
        return u"    const auto %1 = %2(\"%3\", %4);"_s
            .arg(QString::fromLatin1(dice.pick(words)), QString::fromLatin1(dice.pick(words)),
                 QString::fromLatin1(dice.pick(words)))
            .arg(dice.below(100'000));
    case 2:
        return u"    if (%1.%2() > %3) {"_s
            .arg(QString::fromLatin1(dice.pick(words)), QString::fromLatin1(dice.pick(words)))
            .arg(dice.below(1000));
    case 3:
        return u"    }"_s;
    case 4:
        return QString();
    case 5:
        return u"static int %1_%2(%3 value) { return value * %4; }"_s
            .arg(QString::fromLatin1(dice.pick(words)), QString::fromLatin1(dice.pick(words)),
                 QString::fromLatin1(dice.pick(words)))
            .arg(dice.below(64));
    case 6:
        return u"    %1->%2(%3, 0x%4);"_s
            .arg(QString::fromLatin1(dice.pick(words)), QString::fromLatin1(dice.pick(words)),
                 QString::fromLatin1(dice.pick(words)))
            .arg(dice.below(65536), 0, 16);
    default:
        return u"    return %1; /* %2 */"_s.arg(QString::fromLatin1(dice.pick(words)),
                                                QString::fromLatin1(dice.pick(words)));
    }
}

QStringList sourceLines(Dice& dice, int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(sourceLine(dice));
    return lines;
}

// The same lines with one in a hundred changed, put in or taken out, at
// places spread over the whole text.
QStringList scatteredEdits(Dice& dice, const QStringList& lines)
{
    QStringList edited;
    edited.reserve(lines.size() + lines.size() / 100);
    for (const QString& line : lines) {
        if (dice.below(100) != 0) {
            edited.append(line);
            continue;
        }
        switch (dice.below(3)) {
        case 0:
            edited.append(line + u" // edited"_s);
            break;
        case 1:
            edited.append(line);
            edited.append(sourceLine(dice));
            break;
        default:
            break;
        }
    }
    return edited;
}

QString joined(const QStringList& lines)
{
    return lines.join(u'\n') + u'\n';
}

void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        qFatal("could not write %s", qPrintable(path));
}

// Runs a tool to its end with its output thrown away; stdin from `input` when
// given.
void runTool(benchmark::State& state, const QString& program, const QStringList& arguments,
             const QString& input = QString())
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        state.SkipWithError("the tool did not finish");
}

struct DiffCase {
    const char* name;
    QString oldText, newText, oldFile, newFile;
};

std::vector<DiffCase> diffCases;

void lineDiff(benchmark::State& state, const DiffCase& diffCase)
{
    for (auto _ : state) {
        const UnifiedDiff diff(TextLines(diffCase.oldText), TextLines(diffCase.newText));
        benchmark::DoNotOptimize(diff.hunks.size());
    }
}

void gitDiff(benchmark::State& state, const QString& git, const DiffCase& diffCase)
{
    for (auto _ : state)
        runTool(state, git,
                {u"diff"_s, u"--no-index"_s, u"--minimal"_s, u"--no-color"_s, u"--no-ext-diff"_s, u"--"_s,
                 diffCase.oldFile, diffCase.newFile});
}

QStringList paths;
QString pathsFile;

void rank(benchmark::State& state, const QString& query)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fuzzyRank(query, paths, paths.size()));
}

void fzfFilter(benchmark::State& state, const QString& fzf, const QString& query)
{
    for (auto _ : state)
        runTool(state, fzf, {u"--filter"_s, query}, pathsFile);
}

QString sourceText;

void tokenize(benchmark::State& state, const SyntaxLanguage& language)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Syntax::tokenize(sourceText, language).size());
    state.SetBytesProcessed(state.iterations() * sourceText.size()); // ASCII: a unit is a byte
}

class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime() * multiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

private:
    static double multiplier(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        case benchmark::kSecond:
            return 1;
        }
        return 1;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString git = QStandardPaths::findExecutable(u"git"_s);
    const QString fzf = QStandardPaths::findExecutable(u"fzf"_s);
    const std::array queries{u"cfg"_s, u"editorview"_s};

    std::fprintf(stderr, "Writing the texts...\n");
    Dice dice(7);
    const QStringList large = sourceLines(dice, 100'000);
    const QStringList rewritten = sourceLines(dice, 20'000);
    diffCases = {
        {"scattered_edits", joined(large), joined(scatteredEdits(dice, large)), dir.filePath(u"large.old"_s),
         dir.filePath(u"large.new"_s)},
        {"rewritten_whole", joined(rewritten), joined(sourceLines(dice, 20'000)), dir.filePath(u"whole.old"_s),
         dir.filePath(u"whole.new"_s)},
    };
    for (const DiffCase& diffCase : diffCases) {
        writeFile(diffCase.oldFile, diffCase.oldText);
        writeFile(diffCase.newFile, diffCase.newText);
    }
    paths = repositoryPaths(100'000);
    pathsFile = dir.filePath(u"paths.txt"_s);
    writeFile(pathsFile, joined(paths));
    while (sourceText.size() < 4 * 1024 * 1024)
        sourceText += sourceLine(dice) + u'\n';
    const std::optional<SyntaxLanguage> cpp = SyntaxLanguage::forPath(u"bench.cpp"_s);

    for (const DiffCase& diffCase : diffCases) {
        const std::string name = diffCase.name;
        benchmark::RegisterBenchmark(("diff/" + name + "/ours").c_str(), lineDiff, std::cref(diffCase))
            ->Unit(benchmark::kMillisecond);
        if (git.isEmpty())
            std::fprintf(stderr, "git is missing: diff/%s/git is skipped\n", diffCase.name);
        else
            benchmark::RegisterBenchmark(("diff/" + name + "/git").c_str(), gitDiff, git, std::cref(diffCase))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    for (const QString& query : queries) {
        const std::string name = query.toStdString();
        benchmark::RegisterBenchmark(("rank/" + name + "/ours").c_str(), rank, query)->Unit(benchmark::kMillisecond);
        if (fzf.isEmpty())
            std::fprintf(stderr, "fzf is missing: rank/%s/fzf is skipped\n", name.c_str());
        else
            benchmark::RegisterBenchmark(("rank/" + name + "/fzf").c_str(), fzfFilter, fzf, query)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    if (cpp)
        benchmark::RegisterBenchmark("tokenize/cpp_4MiB", tokenize, *cpp)->Unit(benchmark::kMillisecond);
    else
        std::fprintf(stderr, "no syntax table for .cpp files: tokenize is skipped\n");

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    auto report = [&](const std::string& what, const std::string& ours, const std::string& theirs, const char* tool) {
        const auto a = collector.seconds.find(ours), b = collector.seconds.find(theirs);
        if (a == collector.seconds.end() || b == collector.seconds.end())
            std::printf("  %-44s not measured\n", what.c_str());
        else
            std::printf("  %-44s ours / %s = %.2f\n", what.c_str(), tool, a->second / b->second);
    };
    std::printf("\nline diff (ours without reading files, git end to end):\n");
    for (const DiffCase& diffCase : diffCases) {
        const std::string name = diffCase.name;
        report(name, "diff/" + name + "/ours", "diff/" + name + "/git", "git diff --minimal");
    }
    std::printf("ranking %lld paths, every match in order (fzf end to end):\n", static_cast<long long>(paths.size()));
    for (const QString& query : queries) {
        const std::string name = query.toStdString();
        const auto matches = fuzzyRank(query, paths, paths.size()).size();
        report("query \"" + name + "\", " + std::to_string(matches) + " matches", "rank/" + name + "/ours",
               "rank/" + name + "/fzf", "fzf --filter");
    }
    if (const auto t = collector.seconds.find("tokenize/cpp_4MiB"); t != collector.seconds.end())
        std::printf("tokenizing %.1f MiB of C++: %.0f MB/s\n", sourceText.size() / 1048576.0,
                    sourceText.size() / 1e6 / t->second);
    return 0;
}
