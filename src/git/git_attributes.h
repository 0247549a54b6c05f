#pragma once

#include "git/git_ignore.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The line-end rules of ".gitattributes" files: which working files git
// stores with their CR LF line ends turned into LF, so a scan hashes a file
// the way "git add" would. Only "text", "eol" and the older "crlf" are
// applied here, directly or through macros ("binary" among them);
// "filter", "ident" and "working-tree-encoding" are read only to tell which
// files git alone can turn into what it stores.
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

        friend bool operator==(const Value&, const Value&) = default;
    };

    // One attributes line: a pattern with the attributes it gives, or the
    // definition of a macro ("[attr]name attributes…"), which a line naming
    // the macro as set expands into its attributes.
    struct Rule {
        // The line's pattern, matched like an ignore rule; one, or none for a
        // macro definition.
        std::vector<GitIgnore::Rule> pattern;
        // The macro a definition names; empty for a pattern line.
        QString macro;
        // Every attribute the line names, by name, in the line's order.
        std::vector<std::pair<QString, Value>> values;

        // Nothing for blank lines, comments, lines that name no attribute,
        // negated or folder-only patterns (git never applies those to files)
        // and macro definitions of a folder's rules (a `base` that is not
        // empty): as git, only the files of the whole tree define macros,
        // the top ".gitattributes", "info/attributes" and the user's own.
        static std::optional<Rule> parse(QStringView line, const QString& base);
    };

    // The rules of a whole attributes text, each line parsed with `base`.
    static std::vector<Rule> parseRules(QStringView text, const QString& base);

    // How git stores one file.
    struct Treatment {
        Conversion conversion = Conversion::none;
        // The filter driver, "ident" and "working-tree-encoding" the file
        // has, as "name=value" words; empty when it has none. What git stores
        // for it then comes from a program of the user's or a conversion only
        // git applies.
        QString byGit;

        friend bool operator==(const Treatment&, const Treatment&) = default;
    };

    // The treatment of one file: `path` relative to the working tree root,
    // `name` its last component. `rules` hold the folders' rules, those of
    // less precedence first; `over` (the repository's own "info/attributes")
    // wins over them. Macros are expanded, nested, as git expands them, the
    // last definition winning. A file the rules leave undecided gets the
    // conversion `undecided`: automatic where "core.autocrlf" is on or
    // "input", else none.
    static Treatment treatment(QStringView path, QStringView name, const std::vector<Rule>& rules,
                               const std::vector<Rule>& over, Conversion undecided);

    // The bytes git stores for a working file's `bytes`. `stagedHasCR` is
    // asked only for an automatic conversion that would change something.
    static QByteArray toGit(QByteArray bytes, Conversion conversion, const std::function<bool()>& stagedHasCR);
};
