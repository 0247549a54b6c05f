#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// Gitignore-style rules that decide which untracked entries of a working tree
// the scanner leaves out. Matching is case-sensitive; the last matching rule
// of a list wins, so lists hold rules of less precedence first.
struct GitIgnore {
    // One parsed rules line. Immutable once built; copies share the compiled
    // pattern, which is safe to match from several threads.
    struct Rule {
        // The folder the rule belongs to, relative to the working tree root,
        // with a trailing "/"; empty for rules of the whole tree.
        QString base;
        // A match un-ignores.
        bool negated = false;
        // Never applied to files.
        bool directoryOnly = false;
        // Matched against the path below `base` instead of the entry's name.
        bool anchored = false;
        std::shared_ptr<const icu::RegexPattern> regex;

        // Nothing for blank lines, comments, lines left empty once their
        // markers are removed, and patterns that do not compile.
        static std::optional<Rule> parse(QStringView line, const QString& base);

        // Whether the whole of `subject` matches the pattern.
        bool matches(QStringView subject) const;
    };

    std::vector<Rule> rules;

    // The regular-expression text (ICU syntax, without anchors) of a glob.
    static QString regexFromGlob(QStringView glob);

    // The rules of a whole rules text, split at every line-break character,
    // each line parsed with `base`.
    static std::vector<Rule> parseRules(QStringView text, const QString& base);

    // The text of a rules file read as UTF-8; nothing when it is missing,
    // unreadable or not UTF-8.
    static std::optional<QString> readText(const QString& path);

    // The text of the user's global excludes file ("git/ignore" under
    // XDG_CONFIG_HOME, else under ~/.config); nothing when missing, unreadable
    // or not UTF-8.
    static std::optional<QString> globalExcludes();

    // The decision for one entry: `path` relative to the working tree root,
    // `name` its last component.
    static bool isIgnored(QStringView path, QStringView name, bool isFolder, const std::vector<Rule>& rules);
};
