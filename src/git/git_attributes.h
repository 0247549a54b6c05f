#pragma once

#include "git/git_ignore.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// The line-end rules of ".gitattributes" files: which working files git
// stores with their CR LF line ends turned into LF, so a scan hashes a file
// the way "git add" would. Only "text", "eol", the older "crlf" and the
// "binary" macro are applied here; "filter", "ident" and
// "working-tree-encoding" are read only to tell which files git alone can
// turn into what it stores.
struct GitAttributes {
    // How git turns a working file's bytes into the blob it stores.
    enum class Conversion {
        // Stored as they are.
        none,
        // Each CR LF stored as LF.
        text,
        // Each CR stored as nothing, when the content looks like text, has a
        // CR LF and the staged blob of the path holds no CR.
        automatic,
    };

    // What one line says of one attribute.
    struct Value {
        enum class Kind { set, unset, unspecified, text };
        Kind kind = Kind::unspecified;
        QString text;
    };

    // One attributes line; a value is absent where the line does not name
    // that attribute.
    struct Rule {
        // The line's pattern, matched like an ignore rule; always one.
        std::vector<GitIgnore::Rule> pattern;
        std::optional<Value> text;
        std::optional<Value> eol;
        std::optional<Value> crlf;
        std::optional<Value> filter;
        std::optional<Value> ident;
        std::optional<Value> encoding;

        // Nothing for blank lines, comments, macro definitions, negated or
        // folder-only patterns (git never applies those to files) and lines
        // that name none of the attributes read here.
        static std::optional<Rule> parse(QStringView line, const QString& base);
    };

    // The rules of a whole attributes text, each line parsed with `base`.
    static std::vector<Rule> parseRules(QStringView text, const QString& base);

    // The conversion for one file: `path` relative to the working tree root,
    // `name` its last component. `rules` hold the folders' rules, those of
    // less precedence first; `over` (the repository's own "info/attributes")
    // wins over them. A file they leave undecided gets `undecided`: automatic
    // where "core.autocrlf" is on or "input", else none.
    static Conversion conversion(QStringView path, QStringView name, const std::vector<Rule>& rules,
                                 const std::vector<Rule>& over, Conversion undecided);

    // Whether the rules (as for `conversion`) give the file a filter driver,
    // "ident" or a "working-tree-encoding": what git stores for it then
    // comes from a program of the user's or a conversion only git applies.
    static bool convertedByGit(QStringView path, QStringView name, const std::vector<Rule>& rules,
                               const std::vector<Rule>& over);

    // The bytes git stores for a working file's `bytes`. `stagedHasCR` is
    // asked only for an automatic conversion that would change something.
    static QByteArray toGit(QByteArray bytes, Conversion conversion, const std::function<bool()>& stagedHasCR);
};
