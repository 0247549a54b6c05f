/*
 * Finds the colouring table for a path. The file name is cut out and lower-cased, compared with a
 * few whole names, and then its extension is looked up in a hash that is built on first use and
 * only read afterwards. The hash holds pointers to the shared tables, and the caller receives a
 * copy.
 */
#include "text/syntax_language.h"

#include "text/syntax_languages.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

const QHash<QString, const SyntaxLanguage*>& tablesByExtension()
{
    static const QHash<QString, const SyntaxLanguage*> tables = [] {
        using namespace SyntaxLanguages;
        // The rows vanish when the lambda returns, but the tables they refer to are function-local
        // statics, so the stored pointers stay valid.
        const struct {
            QLatin1StringView extensions;
            const SyntaxLanguage& table;
        } rows[] = {
            {"swift"_L1, swift()},
            {"ts js mjs cjs mts cts"_L1, script()},
            {"tsx jsx"_L1, scriptWithMarkup()},
            {"html htm xml svg vue svelte astro"_L1, markup()},
            {"py"_L1, python()},
            {"go"_L1, go()},
            {"rs"_L1, rust()},
            {"rb"_L1, ruby()},
            {"kt kts java scala"_L1, jvm()},
            {"c h m mm cpp cc hpp cs ino scad"_L1, cFamily()},
            {"md markdown mdx"_L1, markdown()},
            {"sh bash zsh fish env"_L1, shell()},
            {"css"_L1, css()},
            {"scss sass less"_L1, styleSheets()},
            {"json jsonc"_L1, json()},
            {"yml yaml toml"_L1, yaml()},
            {"sql"_L1, sql()},
            {"php"_L1, php()},
        };
        QHash<QString, const SyntaxLanguage*> byExtension;
        for (const auto& row : rows) {
            // "tsx jsx" becomes two keys with the same pointer. An extension listed in two rows
            // would keep the later one.
            for (QLatin1StringView extension : row.extensions.tokenize(u' '))
                byExtension.insert(extension.toString(), &row.table);
        }
        return byExtension;
    }();
    return tables;
}

// The last component of a path, ignoring trailing slashes.
QStringView fileName(QStringView path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and keeps the whole name.
    return path.sliced(path.lastIndexOf(u'/') + 1);
}

} // namespace

std::optional<SyntaxLanguage> SyntaxLanguage::forPath(QStringView path)
{
    const QString name = fileName(path).toString().toLower();
    // These names have no dot, so the extension lookup below could not find them.
    if (name == "dockerfile"_L1 || name == "makefile"_L1 || name == "gnumakefile"_L1)
        return SyntaxLanguages::shell();
    if (name == "gemfile"_L1 || name == "rakefile"_L1 || name == "podfile"_L1)
        return SyntaxLanguages::ruby();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    // An unknown extension gives a null pointer. ".env" has its only dot at the start, so its
    // extension is "env" and it gets the shell table.
    const SyntaxLanguage* table = tablesByExtension().value(name.sliced(dot + 1));
    if (!table)
        return std::nullopt;
    return *table;
}
