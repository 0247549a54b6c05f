/*
 * Holds the outcome of a syntax check and picks the check for a file. The outcome is a variant
 * whose active alternative is its kind, and the accessors give an empty value when another
 * alternative is active. The static check function lower-cases the file name, takes the extension
 * after its last dot and hands the text to the first branch that fits; the JSON branches wrap a
 * plain issue list, while the others return the result they are given.
 */
#include "text/syntax_check_result.h"

#include "text/json_check.h"
#include "text/tool_syntax_check.h"
#include "text/typescript_check.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

// JSON files that editors conventionally write with comments and trailing
// commas, by the start of their lower-cased name.
constexpr std::array commentedJsonNames = {u"tsconfig", u"jsconfig", u"devcontainer", u".eslintrc",
                                           u"settings", u"launch",   u"tasks",        u"extensions"};

bool isOneOf(const QString& extension, std::initializer_list<QStringView> extensions)
{
    return std::ranges::find(extensions, extension) != extensions.end();
}

} // namespace

QList<SyntaxIssue> SyntaxCheckResult::issueList() const
{
    const auto* found = std::get_if<QList<SyntaxIssue>>(&m_value);
    return found ? *found : QList<SyntaxIssue>();
}

QString SyntaxCheckResult::reason() const
{
    const auto* reason = std::get_if<QString>(&m_value);
    return reason ? *reason : QString();
}

SyntaxCheckResult SyntaxCheckResult::check(const QString& text, const QString& path, const QString& root,
                                           RepositoryTrust trust)
{
    const QString name = QFileInfo(path).fileName().toLower();
    const qsizetype dot = name.lastIndexOf(u'.');
    // ".eslintrc.json" gives "json", and a name without a dot gives an empty extension, which no
    // branch below matches.
    const QString extension = dot < 0 ? QString() : name.sliced(dot + 1);

    if (extension == u"json") {
        // A prefix test, so "tsconfig.build.json" may hold comments too. It is reached only for
        // the json extension: a bare ".eslintrc" has the extension "eslintrc" and ends up
        // unchecked.
        const bool commented =
            std::ranges::any_of(commentedJsonNames, [&](QStringView start) { return name.startsWith(start); });
        return issues(JsonCheck::check(text, commented ? JsonCheck::Comments::allowed : JsonCheck::Comments::refused));
    }
    if (extension == u"jsonc")
        return issues(JsonCheck::check(text, JsonCheck::Comments::allowed));
    if (isOneOf(extension, {u"ts", u"tsx", u"mts", u"cts", u"js", u"jsx", u"mjs", u"cjs"}))
        return TypeScriptCheck::check(text, path, root, trust, TypeScriptCheck::toolsCompiler());
    // The name passed on here and for zsh is the lower-cased one, not the spelling in the path.
    if (extension == u"swift")
        return ToolSyntaxCheck::swift(text, name);
    if (extension == u"py")
        return ToolSyntaxCheck::python(text);
    if (extension == u"rb")
        return ToolSyntaxCheck::ruby(text);
    if (extension == u"php")
        return ToolSyntaxCheck::php(text);
    if (isOneOf(extension, {u"sh", u"bash"}))
        return ToolSyntaxCheck::bash(text);
    if (extension == u"zsh")
        return ToolSyntaxCheck::zsh(text, name);
    if (extension == u"go")
        return ToolSyntaxCheck::go(text);
    if (isOneOf(extension, {u"yml", u"yaml"}))
        return ToolSyntaxCheck::yaml(text);
    if (isOneOf(extension, {u"c", u"h", u"m", u"mm", u"cpp", u"cc", u"hpp"}))
        return ToolSyntaxCheck::cFamily(text, path, root, extension);
    if (isOneOf(extension, {u"xml", u"svg", u"plist", u"xib", u"storyboard"}))
        return ToolSyntaxCheck::xml(text);
    return unchecked();
}
