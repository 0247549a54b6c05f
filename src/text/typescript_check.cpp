#include "text/typescript_check.h"

#include "text/syntax_check.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace TypeScriptCheck {

namespace {

// Loads the compiler named by the first argument, parses standard input as the
// file named by the second and prints the parser's complaints as a JSON list.
// The script kind follows the lower-cased name, so "App.TSX" parses as TSX.
constexpr QStringView typeScriptProgram = uR"(const ts = require(process.argv[1]);
const name = process.argv[2].toLowerCase();
let text = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => { text += chunk; });
process.stdin.on('end', () => {
  const kind = name.endsWith('x') ? (name.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.JSX)
    : /\.[mc]?js$/.test(name) ? ts.ScriptKind.JS : ts.ScriptKind.TS;
  const file = ts.createSourceFile(process.argv[2], text, ts.ScriptTarget.Latest, true, kind);
  const found = (file.parseDiagnostics || []).map((diagnostic) => {
    const at = file.getLineAndCharacterOfPosition(diagnostic.start || 0);
    return {
      line: at.line + 1,
      column: at.character + 1,
      message: ts.flattenDiagnosticMessageText(diagnostic.messageText, ' '),
    };
  });
  process.stdout.write(JSON.stringify(found));
});
)";

const QString compilerInPackage = QStringLiteral("lib/typescript.js");

// node gets nothing of this process's environment: the compiler runs with a
// bare PATH and a UTF-8 locale.
const Tools::Environment& nodeEnvironment()
{
    static const Tools::Environment environment{{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                                {QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")}};
    return environment;
}

// What each node executable needs to run under the permission model; a node
// that cannot is remembered as nothing. Lives as long as the process.
struct FlagCache {
    std::mutex lock;
    QHash<QString, std::optional<QString>> flags;
};

FlagCache& flagCache()
{
    static FlagCache cache;
    return cache;
}

std::optional<QString> permissionFlagOf(const QString& node)
{
    FlagCache& cache = flagCache();
    {
        std::lock_guard guard(cache.lock);
        if (const auto known = cache.flags.constFind(node); known != cache.flags.cend())
            return *known;
    }
    const auto output =
        SyntaxCheck::ownRun(node, {.arguments = {QStringLiteral("--version")}, .environment = nodeEnvironment()},
                            SyntaxCheck::didNotFinish);
    const std::optional<QString> flag = permissionFlag(output ? output->stdout : QString());
    std::lock_guard guard(cache.lock);
    cache.flags.insert(node, flag);
    return flag;
}

// The real path of an existing file or folder, or the path as it is.
QString realPath(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

bool isInside(const QString& path, const QString& folder)
{
    return path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// The nearest "node_modules/typescript/lib/typescript.js" from the file's
// folder up to `root`; folders outside `root` are never searched.
std::optional<QString> projectCompiler(const QString& path, const QString& root)
{
    const QString top = QDir::cleanPath(root);
    QString folder = QFileInfo(QDir::cleanPath(top + u'/' + path)).path();
    while (folder == top || isInside(folder, top)) {
        const QString candidate = folder + QStringLiteral("/node_modules/typescript/") + compilerInPackage;
        if (QFileInfo::exists(candidate))
            return candidate;
        if (folder == top)
            break;
        folder = QFileInfo(folder).path();
    }
    return std::nullopt;
}

struct Compiler {
    QString file;
    QString package;
};

// The compiler file and its package folder, with links resolved.
Compiler resolved(const QString& file)
{
    return {realPath(file), realPath(QFileInfo(QFileInfo(file).path()).path())};
}

// A repository's compiler runs only when it really lies in its own
// node_modules inside the repository, not behind a link to somewhere else.
bool belongsTo(const Compiler& compiler, const QString& root)
{
    const QString realRoot = realPath(root);
    return QFileInfo(compiler.package).fileName() == u"typescript" &&
           QFileInfo(QFileInfo(compiler.package).path()).fileName() == u"node_modules" &&
           isInside(compiler.package, realRoot) && compiler.file == compiler.package + u'/' + compilerInPackage;
}

// JavaScript without a compiler: node parses a scratch copy itself.
SyntaxCheckResult nodeCheck(const QString& node, const QString& text, const QString& fileName)
{
    return SyntaxCheck::withScratchCopy(text, fileName, [&](const QString& copy) {
        const auto output =
            SyntaxCheck::ownRun(node, {.arguments = {QStringLiteral("--check"), copy}}, SyntaxCheck::didNotFinish);
        if (!output)
            return output.error();
        const auto line = SyntaxCheck::firstMatch(output->stderr, QStringLiteral(":(\\d+)\\n"));
        const auto number = line ? SyntaxCheck::wholeNumber(line->value(0)) : std::nullopt;
        const auto message = SyntaxCheck::firstMatch(output->stderr, QStringLiteral("(SyntaxError: [^\\n]+)"));
        if (!number || !message)
            return SyntaxCheckResult::issues({});
        SyntaxIssue issue;
        issue.line = *number;
        issue.message = message->value(0);
        return SyntaxCheckResult::issues({issue});
    });
}

} // namespace

SyntaxCheckResult check(const QString& text, const QString& path, const QString& root, RepositoryTrust trust,
                        const std::optional<QString>& toolsCompiler)
{
    const auto node = SyntaxCheck::locate(QStringLiteral("node"), QStringLiteral("Node"),
                                          u", so TypeScript and JavaScript aren't checked.");
    if (!node)
        return node.error();
    const QString fileName = QFileInfo(path).fileName();
    const QString extension = QFileInfo(fileName.toLower()).suffix();

    // The repository's own compiler is the repository's code: it runs only
    // when the user trusts the repository.
    const std::optional<QString> own = trust == RepositoryTrust::trusted ? projectCompiler(path, root) : std::nullopt;
    if (!own && !toolsCompiler) {
        if (extension == u"js" || extension == u"mjs" || extension == u"cjs")
            return nodeCheck(*node, text, fileName.toLower());
        return SyntaxCheckResult::unavailable(QStringLiteral(
            "This project has no TypeScript installed (node_modules/typescript), so its TypeScript isn't checked."));
    }

    const std::optional<QString> flag = permissionFlagOf(*node);
    if (!flag)
        return SyntaxCheckResult::unavailable(QStringLiteral(
            "Node 20 or later is needed to check TypeScript without letting the project's own code loose."));

    const Compiler compiler = resolved(own ? *own : *toolsCompiler);
    if (own && !belongsTo(compiler, root))
        return SyntaxCheckResult::unavailable(
            QStringLiteral("This project's TypeScript is linked from outside its own node_modules, so it isn't run."));

    // "--" ends node's options, so a file name that starts with a dash stays a name.
    const auto output = SyntaxCheck::ownRun(
        *node,
        {.arguments = {*flag, QStringLiteral("--allow-fs-read=") + compiler.package, QStringLiteral("-e"),
                       typeScriptProgram.toString(), QStringLiteral("--"), compiler.file, fileName},
         .input = text.toUtf8(),
         .environment = nodeEnvironment()},
        u"The TypeScript check didn't finish.");
    if (!output)
        return output.error();
    return SyntaxCheckResult::issues(SyntaxCheck::readJsonIssues(output->stdout));
}

std::optional<QString> toolsCompiler()
{
    const QString compiler =
        QDir::cleanPath(QStringLiteral(TAVRIN_TOOLS_FOLDER "/node_modules/typescript/") + compilerInPackage);
    if (!QFileInfo::exists(compiler))
        return std::nullopt;
    return compiler;
}

std::optional<QString> permissionFlag(QStringView versionOutput)
{
    QStringView version = versionOutput.trimmed();
    while (version.startsWith(u'v'))
        version = version.sliced(1);
    qsizetype digits = 0;
    while (digits < version.size() && version[digits] >= u'0' && version[digits] <= u'9')
        ++digits;
    const std::optional<int> major = SyntaxCheck::wholeNumber(version.first(digits));
    if (!major || *major < 20)
        return std::nullopt;
    if (*major < 22)
        return QStringLiteral("--experimental-permission");
    return QStringLiteral("--permission");
}

} // namespace TypeScriptCheck
