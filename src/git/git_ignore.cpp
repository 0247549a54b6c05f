#include "git/git_ignore.h"

#include "git/whole_file.h"
#include "platform/file_name_bytes.h"

#include <QDir>

#include <algorithm>

#include <fcntl.h>

namespace {

using Byte = unsigned char;

// What one attempt of the matcher gives. Besides a plain miss, two answers
// let the stars that called it stop trying later starts: nothing after them
// can match (`abortAll`), or nothing can short of a "**", because a "*" met
// a "/" it cannot cross (`abortToDoubleStar`). Without them some globs with
// several stars take exponential time.
enum class Wild { match, noMatch, abortAll, abortToDoubleStar };

bool isGlobSpecial(char c)
{
    return c == '*' || c == '?' || c == '[' || c == '\\';
}

// Spaces at the end go, unless a backslash escapes the first of them.
// Escapes are read from the left, so after an escaped backslash ("\\ ") the
// space still goes; a final lone backslash keeps everything.
void trimTrailingSpaces(QByteArray& line)
{
    qsizetype firstSpace = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        switch (line[i]) {
        case ' ':
            if (firstSpace < 0)
                firstSpace = i;
            break;
        case '\\':
            if (++i == line.size())
                return;
            firstSpace = -1;
            break;
        default:
            firstSpace = -1;
        }
    }
    if (firstSpace >= 0)
        line.truncate(firstSpace);
}

// Whether `c` is in the class "[:name:]", nothing for an unknown name. The
// classes hold ASCII only, as git's do, and git's "space" has neither the
// vertical tab nor the form feed.
std::optional<bool> namedClassHas(QByteArrayView name, int c)
{
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    const bool graph = c > ' ' && c < 0x7f;
    if (name == "alnum")
        return upper || lower || digit;
    if (name == "alpha")
        return upper || lower;
    if (name == "blank")
        return c == ' ' || c == '\t';
    if (name == "cntrl")
        return c < ' ' || c == 0x7f;
    if (name == "digit")
        return digit;
    if (name == "graph")
        return graph;
    if (name == "lower")
        return lower;
    if (name == "print")
        return graph || c == ' ';
    if (name == "punct")
        return graph && !upper && !lower && !digit;
    if (name == "space")
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (name == "upper")
        return upper;
    if (name == "xdigit")
        return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    return std::nullopt;
}

// git's wildmatch for paths over the glob [p, pe) and the text [t, te). `p`
// is also where this attempt's glob starts, which counts as a folder boundary
// for "**". Bytes past the end of the glob read as -1, which equals nothing.
Wild wildMatch(const Byte* p, const Byte* const pe, const Byte* t, const Byte* const te)
{
    const Byte* const start = p;
    const auto at = [pe](const Byte* q) { return q < pe ? int(*q) : -1; };
    for (; p < pe; ++p, ++t) {
        const int pc = *p;
        if (t == te && pc != '*')
            return Wild::abortAll;
        const int tc = t < te ? *t : -1;
        switch (pc) {
        case '\\':
            // A trailing backslash escapes nothing and so matches nothing.
            if (tc != at(++p))
                return Wild::noMatch;
            break;
        case '?':
            if (tc == '/')
                return Wild::noMatch;
            break;
        case '*': {
            const bool atBoundary = p == start || p[-1] == '/';
            bool crossesFolders = false;
            if (at(++p) == '*') {
                while (at(++p) == '*') {
                }
                // Only a whole component of stars crosses folders; any other
                // run of them is one "*".
                if (atBoundary && (p == pe || *p == '/' || (*p == '\\' && at(p + 1) == '/'))) {
                    // "**/" also stands for no folder at all.
                    if (p < pe && *p == '/' && wildMatch(p + 1, pe, t, te) == Wild::match)
                        return Wild::match;
                    crossesFolders = true;
                }
            }
            if (p == pe)
                return crossesFolders || std::find(t, te, '/') == te ? Wild::match : Wild::noMatch;
            if (!crossesFolders && *p == '/') {
                // "*/" takes the rest of this component; the loop then steps
                // over both slashes.
                t = std::find(t, te, '/');
                if (t == te)
                    return Wild::noMatch;
                break;
            }
            for (; t < te; ++t) {
                // Before a literal byte, skip straight to its next occurrence
                // (within this component for a single star).
                if (!isGlobSpecial(char(*p))) {
                    while (t < te && *t != *p && (crossesFolders || *t != '/'))
                        ++t;
                    if (t == te || *t != *p)
                        return Wild::noMatch;
                }
                const Wild rest = wildMatch(p, pe, t, te);
                if (rest != Wild::noMatch) {
                    if (!crossesFolders || rest != Wild::abortToDoubleStar)
                        return rest;
                } else if (!crossesFolders && *t == '/') {
                    return Wild::abortToDoubleStar;
                }
            }
            return Wild::abortAll;
        }
        case '[': {
            int c = at(++p);
            if (c == '^')
                c = '!';
            const bool negated = c == '!';
            if (negated)
                c = at(++p);
            // The first member is taken before looking for the closing "]",
            // so "[]a]" holds "]" and "a". 0 stands for no member to start a
            // range from.
            int previous = 0;
            bool matched = false;
            do {
                if (c < 0)
                    return Wild::abortAll;
                if (c == '\\') {
                    c = at(++p);
                    if (c < 0)
                        return Wild::abortAll;
                    matched |= tc == c;
                } else if (c == '-' && previous && at(p + 1) >= 0 && at(p + 1) != ']') {
                    c = *++p;
                    if (c == '\\') {
                        c = at(++p);
                        if (c < 0)
                            return Wild::abortAll;
                    }
                    matched |= tc >= previous && tc <= c;
                    c = 0;
                } else if (c == '[' && at(p + 1) == ':') {
                    const Byte* const name = p += 2;
                    while (p < pe && *p != ']')
                        ++p;
                    if (p == pe)
                        return Wild::abortAll;
                    if (p == name || p[-1] != ':') {
                        // No ":]" before the "]": the "[" is a plain member.
                        p = name - 2;
                        c = '[';
                        matched |= tc == c;
                        continue;
                    }
                    const std::optional<bool> has = namedClassHas(QByteArrayView(name, p - 1), tc);
                    if (!has)
                        return Wild::abortAll;
                    matched |= *has;
                    c = 0;
                } else {
                    matched |= tc == c;
                }
            } while (previous = c, (c = at(++p)) != ']');
            if (matched == negated || tc == '/')
                return Wild::noMatch;
            break;
        }
        default:
            if (tc != pc)
                return Wild::noMatch;
        }
    }
    return t < te ? Wild::noMatch : Wild::match;
}

} // namespace

std::optional<QString> GitIgnore::readText(const QString& path)
{
    return readText(AT_FDCWD, FileNameBytes::bytes(path), Link::follow);
}

std::optional<QString> GitIgnore::readText(int folder, const QByteArray& name, Link link)
{
    const std::optional<QByteArray> bytes = readWholeFile(folder, name, link);
    if (!bytes)
        return std::nullopt;
    // git reads these files as bytes and skips a UTF-8 byte order mark.
    QByteArrayView text = *bytes;
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    return FileNameBytes::text(text);
}

std::optional<GitIgnore::Rule> GitIgnore::Rule::parse(QStringView line, const QString& base, Case letterCase)
{
    QByteArray pattern = FileNameBytes::bytes(line);
    trimTrailingSpaces(pattern);
    if (pattern.isEmpty() || pattern.startsWith('#'))
        return std::nullopt;

    Rule rule;
    rule.base = FileNameBytes::bytes(base);
    // "\!" and "\#" stay escaped: the matcher reads them as plain "!" and "#".
    QByteArrayView glob = pattern;
    rule.negated = glob.startsWith('!');
    if (rule.negated)
        glob = glob.sliced(1);
    rule.directoryOnly = glob.endsWith('/');
    if (rule.directoryOnly)
        glob.chop(1);
    if (glob.isEmpty())
        return std::nullopt;
    rule.anchored = glob.contains('/');
    if (glob.startsWith('/'))
        glob = glob.sliced(1);
    rule.glob = glob.toByteArray();
    rule.letterCase = letterCase;
    if (letterCase == Case::insensitive) {
        rule.base = rule.base.toLower();
        rule.glob = rule.glob.toLower();
    }
    return rule;
}

bool GitIgnore::globMatches(QByteArrayView glob, QByteArrayView text)
{
    // git compares the literal start of a glob on its own and matches the
    // rest as a glob of its own, so a "**" right after that start counts as
    // a whole component: "ab**/c" takes "abx/y/c".
    const qsizetype literal = std::find_if(glob.begin(), glob.end(), isGlobSpecial) - glob.begin();
    if (!text.startsWith(glob.first(literal)))
        return false;
    const auto* p = reinterpret_cast<const Byte*>(glob.data());
    const auto* t = reinterpret_cast<const Byte*>(text.data());
    return wildMatch(p + literal, p + glob.size(), t + literal, t + text.size()) == Wild::match;
}

std::vector<GitIgnore::Rule> GitIgnore::parseRules(QStringView text, const QString& base, Case letterCase)
{
    std::vector<Rule> rules;
    for (QStringView line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (auto rule = Rule::parse(line, base, letterCase))
            rules.push_back(std::move(*rule));
    }
    return rules;
}

std::optional<QString> GitIgnore::globalRules(const std::optional<QString>& configured, const QString& root,
                                              QStringView name)
{
    if (configured) {
        if (configured->isEmpty())
            return std::nullopt;
        if (configured->startsWith(QStringLiteral("~/")))
            return readText(QDir::homePath() + configured->sliced(1));
        return readText(QDir(root).absoluteFilePath(*configured));
    }
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString folder = config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config;
    return readText(folder + QStringLiteral("/git/") + name.toString());
}

bool GitIgnore::isIgnored(QStringView path, QStringView name, Entry entry, const std::vector<Rule>& rules)
{
    const QByteArray pathBytes = FileNameBytes::bytes(path);
    const QByteArray nameBytes = FileNameBytes::bytes(name);
    // Lower-cased when the first rule that folds letter case is tried.
    std::optional<std::pair<QByteArray, QByteArray>> folded;
    // The last matching rule decides, so the rules are tried from the last.
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
        if (rule->directoryOnly && entry == Entry::file)
            continue;
        if (rule->letterCase == Case::insensitive && !folded)
            folded = std::pair{pathBytes.toLower(), nameBytes.toLower()};
        const QByteArray& rulePath = rule->letterCase == Case::insensitive ? folded->first : pathBytes;
        const QByteArray& ruleName = rule->letterCase == Case::insensitive ? folded->second : nameBytes;
        if (!rulePath.startsWith(rule->base))
            continue;
        const QByteArrayView subject =
            rule->anchored ? QByteArrayView(rulePath).sliced(rule->base.size()) : QByteArrayView(ruleName);
        if (globMatches(rule->glob, subject))
            return !rule->negated;
    }
    return false;
}
