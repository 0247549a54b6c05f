#pragma once

#include "git/whole_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Gitignore-style rules that decide which untracked entries of a working tree
// the scanner leaves out, with the answers `git check-ignore` gives. Matching
// works on the bytes of names as git's does ("?" is one byte,
// not one character); the last matching rule of a list wins, so lists hold
// rules of less precedence first.
struct GitIgnore {
    // Whether rules tell letter case apart; they do not where the
    // repository sets "core.ignoreCase", and then fold ASCII letters only,
    // as git does.
    enum class Case { sensitive, insensitive };

    // One parsed rules line. Immutable once built; safe to match from several
    // threads.
    struct Rule {
        // The folder the rule belongs to, relative to the working tree root,
        // with a trailing "/", as file name bytes; empty for rules of the
        // whole tree.
        QByteArray base;
        // A match un-ignores.
        bool negated = false;
        // Never applied to files.
        bool directoryOnly = false;
        // Matched against the path below `base` instead of the entry's name.
        bool anchored = false;
        // The pattern's bytes, without the markers above and the leading "/".
        QByteArray glob;
        // With `insensitive`, `base` and `glob` hold lower-case letters and
        // are matched against a lower-cased path.
        Case letterCase = Case::sensitive;

        // Nothing for blank lines, comments and lines left empty once their
        // markers are removed.
        static std::optional<Rule> parse(QStringView line, const QString& base, Case letterCase = Case::sensitive);
    };

    std::vector<Rule> rules;

    // Whether the whole of `text` matches `glob`, both UTF-8, by git's
    // wildmatch rules for paths: "*", "?" and classes never match "/", "**"
    // crosses folders only as a whole component ("**/", "/**/", "/**"), a
    // backslash makes the next byte literal, and a glob with an unclosed "["
    // or a trailing backslash matches nothing.
    static bool globMatches(QByteArrayView glob, QByteArrayView text);

    // The rules of a whole rules text, one per line as git splits them: at
    // "\n", with a "\r" before it dropped; each line parsed with `base`.
    static std::vector<Rule> parseRules(QStringView text, const QString& base, Case letterCase = Case::sensitive);

    // The text of a rules or config file, without a byte order mark, its
    // bytes that are not UTF-8 kept as `FileNameBytes` keeps them, so
    // patterns and values hold the bytes git matches; nothing when it is
    // missing or unreadable.
    static std::optional<QString> readText(const QString& path);
    // The same for the file `name` in the open folder `folder`; a link there
    // is followed only with `Link::follow` (git reads the rules files of the
    // tree itself only where they are no links).
    static std::optional<QString> readText(int folder, const QByteArray& name, Link link);

    // The text of one of the user's global rules files: the file
    // `configured` (as "core.excludesFile" or "core.attributesFile" give it:
    // a leading "~/" is the home folder, a relative path is taken from the
    // working tree `root`, an empty one names none), or when that is unset
    // "git/" + `name` under XDG_CONFIG_HOME, else under ~/.config. Nothing
    // when missing or unreadable.
    static std::optional<QString> globalRules(const std::optional<QString>& configured, const QString& root,
                                              QStringView name);

    // What an entry is; a folder-only rule ("build/") passes over files.
    enum class Entry { file, folder };
    // The decision for one entry: `path` relative to the working tree root,
    // `name` its last component.
    static bool isIgnored(QStringView path, QStringView name, Entry entry, const std::vector<Rule>& rules);
};
