/*
 * Each check names a tool, its parse-only arguments and a reader that turns the tool's output into
 * issues. Swift and zsh get the text as a scratch copy, the others on standard input. A lookup or
 * run that fails carries its own result, which is passed on as it is. The findings come from the
 * printed text, so every pattern here depends on the wording of its tool's messages and must
 * change with it.
 */
#include "text/tool_syntax_check.h"

#include "text/syntax_check.h"

#include <QDir>
#include <QFileInfo>

namespace ToolSyntaxCheck {

namespace {

using SyntaxCheck::Groups;

// Prints the one syntax error of the program on standard input as a JSON list,
// or an empty list. The text is decoded here, so the locale the tool inherits
// does not matter.
constexpr QStringView pythonProgram = uR"(import ast, json, sys
source = sys.stdin.buffer.read().decode("utf-8", "replace")
try:
    ast.parse(source)
    print("[]")
except SyntaxError as error:
    print(json.dumps([{"line": error.lineno or 1, "column": error.offset, "message": error.msg}]))
)";

// The reader is called after this function has returned, so it holds copies of the pattern and
// groups. Three groups stand for line, column and message, in that order; `{}` goes with patterns
// that capture the line first and the message second.
SyntaxCheck::Reader linesOfStderr(const QString& pattern, Groups groups)
{
    return [pattern, groups](const Tools::Output& output) {
        return SyntaxCheck::readLines(output.stderr, pattern, groups);
    };
}

// bash names the line as "line 3: …", zsh as "<file>:3: parse error …".
QList<SyntaxIssue> readShellComplaints(const Tools::Output& output)
{
    QList<SyntaxIssue> issues;
    for (const QString& line : output.stderr.split(u'\n', Qt::SkipEmptyParts)) {
        auto found = SyntaxCheck::readLines(line, QStringLiteral("line (\\d+): (.+)$"), {});
        if (found.isEmpty())
            found = SyntaxCheck::readLines(line, QStringLiteral(":(\\d+): (parse error.*)$"), {});
        issues.append(found);
    }
    return issues;
}

// Runs a tool of the check's own and reads what it printed.
SyntaxCheckResult ownRun(const QString& executable, const Tools::RunOptions& options, QStringView unfinished,
                         const SyntaxCheck::Reader& read)
{
    const auto output = SyntaxCheck::ownRun(executable, options, unfinished);
    if (!output)
        return output.error();
    return SyntaxCheckResult::issues(read(*output));
}

// Runs a tool on a scratch copy of the text, passing the copy's path last.
SyntaxCheckResult onScratchCopy(const QString& executable, QStringList arguments, const QString& text,
                                const QString& fileName, QStringView unfinished, const SyntaxCheck::Reader& read)
{
    // The copy's path is known only inside the callback, so the argument list is completed and the
    // tool run there.
    return SyntaxCheck::withScratchCopy(text, fileName, [&](const QString& copy) {
        arguments.append(copy);
        return ownRun(executable, {.arguments = arguments}, unfinished, read);
    });
}

// The comparison is case-sensitive and expects a lower-case extension without its dot. An
// extension not listed, an empty one too, counts as C++.
QString clangLanguage(const QString& extension)
{
    if (extension == u"c")
        return QStringLiteral("c");
    if (extension == u"m")
        return QStringLiteral("objective-c");
    if (extension == u"mm")
        return QStringLiteral("objective-c++");
    if (extension == u"h")
        return QStringLiteral("c-header");
    return QStringLiteral("c++");
}

} // namespace

SyntaxCheckResult swift(const QString& text, const QString& fileName)
{
    const auto swiftc = SyntaxCheck::locate(QStringLiteral("swiftc"), QStringLiteral("The Swift compiler"),
                                            u", so Swift isn't checked.");
    if (!swiftc)
        return swiftc.error();
    return onScratchCopy(*swiftc, {QStringLiteral("-parse")}, text, fileName, u"The Swift check didn't finish.",
                         linesOfStderr(QStringLiteral(":(\\d+):(\\d+): error: (.+)$"), {1, 2, 3}));
}

SyntaxCheckResult python(const QString& text)
{
    const auto python3 =
        SyntaxCheck::locate(QStringLiteral("python3"), QStringLiteral("Python 3"), u", so Python isn't checked.");
    if (!python3)
        return python3.error();
    // Isolated: no user site packages, no PYTHON* variables, and neither the
    // working folder nor the program's folder on the import path, so only the
    // standard library answers "import ast".
    return ownRun(
        *python3,
        {.arguments = {QStringLiteral("-I"), QStringLiteral("-c"), pythonProgram.toString()}, .input = text.toUtf8()},
        u"The Python check didn't finish.",
        [](const Tools::Output& output) { return SyntaxCheck::readJsonIssues(output.stdout); });
}

SyntaxCheckResult ruby(const QString& text)
{
    // Ruby calls standard input "-", so the pattern takes only lines that begin with that name and
    // a line number.
    return SyntaxCheck::stdinRun(QStringLiteral("ruby"), {QStringLiteral("-c")}, text,
                                 linesOfStderr(QStringLiteral("^-:(\\d+): (.+)$"), {}));
}

SyntaxCheckResult php(const QString& text)
{
    // PHP prints a parse error on both outputs; each finding counts once.
    return SyntaxCheck::stdinRun(QStringLiteral("php"), {QStringLiteral("-l")}, text, [](const Tools::Output& output) {
        // PHP puts the message before the line number, hence the swapped groups. The line feed
        // between the outputs keeps the last line of one from running into the first of the other.
        // The pattern starts at "Parse" or "Fatal", so a "PHP " in front on one output doesn't
        // make the same error differ.
        const QList<SyntaxIssue> found = SyntaxCheck::readLines(
            output.stdout + u'\n' + output.stderr,
            QStringLiteral("(?:Parse|Fatal) error:\\s+(.+?) in .+ on line (\\d+)"), {.line = 2, .message = 1});
        QList<SyntaxIssue> distinct;
        for (const SyntaxIssue& issue : found) {
            // Keeps the order in which the findings were first seen.
            if (!distinct.contains(issue))
                distinct.append(issue);
        }
        return distinct;
    });
}

SyntaxCheckResult bash(const QString& text)
{
    return SyntaxCheck::stdinRun(QStringLiteral("bash"), {QStringLiteral("-n")}, text, readShellComplaints);
}

SyntaxCheckResult zsh(const QString& text, const QString& fileName)
{
    const auto zsh = SyntaxCheck::locate(QStringLiteral("zsh"), QStringLiteral("zsh"), SyntaxCheck::anyFileEnding);
    if (!zsh)
        return zsh.error();
    return onScratchCopy(*zsh, {QStringLiteral("-n")}, text, fileName, SyntaxCheck::didNotFinish, readShellComplaints);
}

SyntaxCheckResult go(const QString& text)
{
    // gofmt prints the formatted source on standard output, which is ignored here; its errors come
    // on the other one. `-e` makes it report all errors instead of a first few.
    return SyntaxCheck::stdinRun(QStringLiteral("gofmt"), {QStringLiteral("-e")}, text,
                                 linesOfStderr(QStringLiteral("^<standard input>:(\\d+):(\\d+): (.+)$"), {1, 2, 3}));
}

SyntaxCheckResult yaml(const QString& text)
{
    return SyntaxCheck::stdinRun(
        QStringLiteral("ruby"),
        {QStringLiteral("-ryaml"), QStringLiteral("-e"), QStringLiteral("YAML.parse($stdin.read)")}, text,
        [](const Tools::Output& output) -> QList<SyntaxIssue> {
            const auto match =
                SyntaxCheck::firstMatch(output.stderr, QStringLiteral("\\): (.+?) at line (\\d+) column (\\d+)"));
            if (!match)
                return {};
            return {SyntaxCheck::issueFrom(*match, {.line = 2, .column = 3, .message = 1})};
        });
}

SyntaxCheckResult cFamily(const QString& text, const QString& path, const QString& root, const QString& extension)
{
    const auto clang =
        SyntaxCheck::locate(QStringLiteral("clang"), QStringLiteral("clang"), SyntaxCheck::anyFileEnding);
    if (!clang)
        return clang.error();
    // An absolute `path` stays as it is; a relative one is taken from `root`.
    const QString fileFolder = QFileInfo(QDir(root).filePath(path)).path();
    // Standard input has no file name to tell clang the language or the folder. `-x` supplies the
    // language and must stand before the "-" it applies to; the first `-I` supplies the file's own
    // folder, searched before `root`.
    const QStringList arguments = {QStringLiteral("-fsyntax-only"),
                                   QStringLiteral("-x"),
                                   clangLanguage(extension),
                                   QStringLiteral("-I"),
                                   fileFolder,
                                   QStringLiteral("-I"),
                                   root,
                                   QStringLiteral("-ferror-limit=20"),
                                   QStringLiteral("-")};
    const auto output =
        SyntaxCheck::ownRun(*clang, {.arguments = arguments, .input = text.toUtf8()}, SyntaxCheck::didNotFinish);
    if (!output)
        return output.error();
    // Without the project's include paths a missing header says nothing about the file.
    if (output->stderr.contains(u"file not found"))
        return SyntaxCheckResult::unavailable(QStringLiteral(
            "An include can't be found without the project's own build settings, so this file isn't checked."));
    // The anchor on "<stdin>" leaves out errors that clang places in included headers, whose line
    // numbers don't belong to this text.
    return SyntaxCheckResult::issues(
        SyntaxCheck::readLines(output->stderr, QStringLiteral("^<stdin>:(\\d+):(\\d+): error: (.+)$"), {1, 2, 3}));
}

SyntaxCheckResult xml(const QString& text)
{
    return SyntaxCheck::stdinRun(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, text,
                                 linesOfStderr(QStringLiteral("^-:(\\d+): (?:parser|namespace) error : (.+)$"), {}));
}

} // namespace ToolSyntaxCheck
