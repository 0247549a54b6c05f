// The text algorithms against the command-line tools that do the same work,
// each measured in the same run, and the syntax tokenizer's throughput on a
// large source file. Who does what:
//   - line diff: ours diffs two texts already in memory; `git diff --no-index
//     --minimal` is timed end to end: starting, reading both files (written
//     once), diffing and writing the patch to /dev/null;
//   - ranking: ours ranks a list already in memory; `fzf --filter` is timed
//     end to end: starting, reading the same list from a file on stdin,
//     matching, sorting and writing the matches to /dev/null.
// The tools run without the user's settings: git with no system or global
// config, fzf with FZF_DEFAULT_OPTS and FZF_DEFAULT_OPTS_FILE cleared. A case
// whose tool is missing says so and is skipped; a failed run gives no figure,
// prints "failed" in the summary and makes the program exit with 1.

#include "text/fuzzy_score.h"
#include "text/syntax.h"
#include "text/syntax_language.h"
#include "text/text_lines.h"
#include "text/unified_diff.h"

#include "run_collector.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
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

// The environment of the reference tools: the user's own settings would
// change what they do and how fast.
QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"GIT_CONFIG_NOSYSTEM"_s, u"1"_s);
    environment.insert(u"GIT_CONFIG_GLOBAL"_s, u"/dev/null"_s);
    environment.remove(u"FZF_DEFAULT_OPTS"_s);
    environment.remove(u"FZF_DEFAULT_OPTS_FILE"_s);
    return environment;
}

// Runs a tool to its end with its output thrown away; stdin from `input` when
// given. Status 1 is an answer for both tools ("the files differ", "nothing
// matched"); anything above, a signal or no start fails the run.
bool runTool(benchmark::State& state, const QString& program, const QStringList& arguments,
             const QString& input = QString())
{
    QProcess process;
    process.setProcessEnvironment(toolEnvironment());
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1) {
        state.SkipWithError(("the tool failed: " + process.readAllStandardError().trimmed()).constData());
        return false;
    }
    return true;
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
    for (auto _ : state) {
        if (!runTool(state, git,
                     {u"diff"_s, u"--no-index"_s, u"--minimal"_s, u"--no-color"_s, u"--no-ext-diff"_s, u"--"_s,
                      diffCase.oldFile, diffCase.newFile}))
            break;
    }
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
    for (auto _ : state) {
        if (!runTool(state, fzf, {u"--filter"_s, query}, pathsFile))
            break;
    }
}

QString sourceText;

void tokenize(benchmark::State& state, const SyntaxLanguage& language)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Syntax::tokenize(sourceText, language).size());
    state.SetBytesProcessed(state.iterations() * sourceText.size()); // ASCII: a unit is a byte
}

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
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    auto report = [&](const std::string& what, const std::string& ours, const std::string& theirs, const char* tool) {
        std::printf("  %-44s ours / %s = %s\n", what.c_str(), tool,
                    RunCollector::figure(collector.ratio(ours, theirs)).c_str());
    };
    std::printf("\nline diff (ours on texts in memory; git end to end: start, read both files, diff, write):\n");
    for (const DiffCase& diffCase : diffCases) {
        const std::string name = diffCase.name;
        report(name, "diff/" + name + "/ours", "diff/" + name + "/git", "git diff --minimal");
    }
    std::printf("ranking %lld paths, every match in order (ours on a list in memory; fzf end to end: start, read "
                "the list on stdin, match, sort, write):\n",
                static_cast<long long>(paths.size()));
    for (const QString& query : queries) {
        const std::string name = query.toStdString();
        const auto matches = fuzzyRank(query, paths, paths.size()).size();
        report("query \"" + name + "\", " + std::to_string(matches) + " matches", "rank/" + name + "/ours",
               "rank/" + name + "/fzf", "fzf --filter");
    }
    if (cpp) {
        const auto milliseconds = collector.time("tokenize/cpp_4MiB");
        std::printf("tokenizing %.1f MiB of C++: %s MB/s\n", sourceText.size() / 1048576.0,
                    RunCollector::figure(milliseconds ? std::optional(sourceText.size() / 1e6 / (*milliseconds / 1e3))
                                                      : std::nullopt,
                                         "%.0f")
                        .c_str());
    }
    return collector.anyFailed() ? 1 : 0;
}
