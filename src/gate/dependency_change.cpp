/*
 * Works out which package versions a change moves, from the added and removed lines of its
 * manifest patches, or from its title when the patches yield nothing. changes() picks a registry
 * by file name, fromPatch() pairs removed and added pins by package name, and parseLine() reads
 * one pin with that registry's patterns and cleanVersion(). Lines and files that are not
 * recognised are passed over without an error, so an empty result is normal.
 */
#include "gate/dependency_change.h"

#include "platform/icu_bridge.h"
#include "text/blanks.h"

#include <QHash>
#include <QSet>

#include <unicode/regex.h>

#include <algorithm>
#include <array>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

// The groups of the first match of `pattern` in `text`, groups 1 onwards;
// none when the pattern does not compile or does not match. A group that took
// no part in the match is absent.
std::optional<QList<std::optional<QString>>> firstMatch(const char16_t* pattern, const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    // Kept in a named variable because the matcher refers to this string and does not copy it; it
    // must outlive the calls below.
    const icu::UnicodeString input = toIcu(text);
    icu::RegexMatcher matcher(icu::UnicodeString(pattern), 0, status);
    if (U_FAILURE(status))
        return std::nullopt;
    matcher.reset(input);
    if (!matcher.find(status) || U_FAILURE(status))
        return std::nullopt;
    QList<std::optional<QString>> groups;
    for (int32_t group = 1; group <= matcher.groupCount(); ++group) {
        // ICU counts offsets in UTF-16 units, as QString does, so they index text directly. A
        // group that took no part in the match starts at -1.
        const int32_t start = matcher.start(group, status);
        const int32_t end = matcher.end(group, status);
        if (U_FAILURE(status) || start < 0 || end < start)
            groups.append(std::nullopt);
        else
            groups.append(text.sliced(start, end - start));
    }
    return groups;
}

// The patterns are tried in order and a null one ends the list. Each needs exactly two groups, the
// name and then the version, because parseLine() rejects any other count.
struct LinePatterns {
    QStringView registry;
    std::array<const char16_t*, 2> patterns;
};

// The patterns expect a trimmed line, as they are anchored at its start. Cargo has two forms:
// serde = "1.0" fits the first, and serde = { version = "1.0" } fails there for want of a quote
// after the equals sign and fits the second. The JSON patterns take any quoted pair, so a line
// such as "license": "MIT" is dropped later, by the version test in parseLine().
const std::array<LinePatterns, 5> linePatterns = {{
    {u"npm", {uR"re(^"([^"]+)":\s*"([^"]+)",?$)re", nullptr}},
    {u"packagist", {uR"re(^"([^"]+)":\s*"([^"]+)",?$)re", nullptr}},
    {u"cargo",
     {uR"re(^([A-Za-z0-9_\-]+)\s*=\s*"([^"]+)")re", uR"re(^([A-Za-z0-9_\-]+)\s*=\s*\{[^}]*version\s*=\s*"([^"]+)")re"}},
    {u"rubygems", {uR"re(^gem\s+['"]([^'"]+)['"]\s*,\s*['"]([^'"]+)['"])re", nullptr}},
    {u"pypi", {uR"re(^([A-Za-z0-9_.\-]+)\s*(?:==|>=|~=|=)\s*"?[\^~>=<]*([0-9][^"',;\s]*))re", nullptr}},
}};

} // namespace

QList<DependencyChange> DependencyChange::changes(const QList<GateFile>& files, const QString& title)
{
    QList<DependencyChange> bumps;
    // Keys join registry and name. A package bumped in two package.json files is listed once, with
    // the versions of the first file, while equal names in different registries stay apart.
    QSet<QString> seen;
    for (const GateFile& file : files) {
        const std::optional<QString> registry = registryForPath(file.path);
        const auto* patch = std::get_if<ChangedFile::Patch>(&file.availability);
        if (!registry || !patch)
            continue;
        for (DependencyChange& bump : fromPatch(patch->text, *registry)) {
            const QString key = bump.registry + u':' + bump.name;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            bumps.append(std::move(bump));
        }
    }
    // The title is a fallback for when no file gave a bump, for example because no manifest came
    // with a patch.
    if (bumps.isEmpty())
        if (std::optional<DependencyChange> bump = fromTitle(title))
            bumps.append(std::move(*bump));
    return bumps;
}

std::optional<QString> DependencyChange::registryForPath(const QString& path)
{
    // Without a slash lastIndexOf() returns -1, so the slice starts at 0 and keeps the whole path.
    const QString name = path.sliced(path.lastIndexOf(u'/') + 1);
    if (name == u"package.json")
        return u"npm"_s;
    if (name == u"composer.json")
        return u"packagist"_s;
    if (name == u"Cargo.toml")
        return u"cargo"_s;
    if (name == u"Gemfile")
        return u"rubygems"_s;
    // Takes variants such as requirements-dev.txt as well as the plain name.
    if (name == u"pyproject.toml" || (name.startsWith(u"requirements") && name.endsWith(u".txt")))
        return u"pypi"_s;
    return std::nullopt;
}

QList<DependencyChange> DependencyChange::fromPatch(const QString& patch, const QString& registry)
{
    // The patch is read to its end before anything is paired, so it does not matter whether the
    // removed or the added line comes first. If a name is removed twice, the later version
    // replaces the earlier one.
    QHash<QString, QString> removed;
    QList<Pin> added;
    for (QStringView line : QStringView(patch).split(u'\n', Qt::SkipEmptyParts)) {
        // front() needs a non-empty line, which SkipEmptyParts ensures.
        const QChar mark = line.front();
        // Drops context lines and the +++ and --- file headers, which would otherwise look like
        // changes.
        if ((mark != u'+' && mark != u'-') || line.startsWith(u"+++") || line.startsWith(u"---"))
            continue;
        const std::optional<Pin> pin = parseLine(line.sliced(1).toString(), registry);
        if (!pin)
            continue;
        if (mark == u'-')
            removed.insert(pin->name, pin->version);
        else
            added.append(*pin);
    }
    QList<DependencyChange> bumps;
    // Added pins lead the pairing. Removing "react": "^18.2.0" and adding "react": "~18.3.1" gives
    // a bump from 18.2.0 to 18.3.1. An added pin with no removed partner has no old version, and a
    // pin that is only removed yields no bump.
    for (const Pin& pin : added) {
        const auto before = removed.constFind(pin.name);
        // The same version again: the line moved or only its range changed.
        if (before != removed.cend() && *before == pin.version)
            continue;
        bumps.append({pin.name, registry, before == removed.cend() ? std::nullopt : std::optional<QString>(*before),
                      pin.version});
    }
    return bumps;
}

std::optional<DependencyChange::Pin> DependencyChange::parseLine(const QString& line, const QString& registry)
{
    const auto entry =
        std::ranges::find_if(linePatterns, [&](const LinePatterns& e) { return e.registry == registry; });
    if (entry == linePatterns.end())
        return std::nullopt;
    const QString text = Blanks::trimmed(line);
    for (const char16_t* pattern : entry->patterns) {
        if (!pattern)
            break;
        const auto groups = firstMatch(pattern, text);
        if (!groups || groups->size() != 2 || !(*groups)[0] || !(*groups)[1])
            continue;
        const QString version = cleanVersion(*(*groups)[1]);
        // Specifiers without a leading number, such as "*" or "latest", are not versions that can
        // be compared, so the next pattern gets its turn.
        if (version.isEmpty() || !version.front().isNumber())
            continue;
        return Pin{*(*groups)[0], version};
    }
    return std::nullopt;
}

// Reduces a range to its first version: ">=1.2.0, <2.0" loses the leading ">=" and is then cut at
// the comma, which leaves "1.2.0". Input made up of nothing but operators comes out empty.
QString DependencyChange::cleanVersion(const QString& version)
{
    const QString trimmed = Blanks::trimmed(version);
    // The view points into trimmed, so that string has to stay alive until toString() copies the
    // result.
    QStringView text = trimmed;
    while (!text.isEmpty() && QStringView(u"^~>=<v ").contains(text.front()))
        text = text.sliced(1);
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u' ' || text[i] == u',')
            return text.first(i).toString();
    return text.toString();
}

// Tries two wordings in turn. "chore(deps): bump lodash from 4.17.20 to 4.17.21" gives both
// versions; "Update dependency eslint to v9.1.0" gives 9.1.0 and no old version. The title names
// no registry, so both forms are filed under npm.
std::optional<DependencyChange> DependencyChange::fromTitle(const QString& title)
{
    if (const auto bump =
            firstMatch(uR"re(^(?:chore\(deps(?:-dev)?\):\s*)?[Bb]ump\s+(\S+)\s+from\s+(\S+)\s+to\s+(\S+))re", title)) {
        if (bump->isEmpty() || !bump->front())
            return std::nullopt;
        QStringList versions;
        for (const std::optional<QString>& group : bump->sliced(1))
            if (group)
                versions.append(*group);
        const QStringList pieces = versions.join(u' ').split(u' ', Qt::SkipEmptyParts);
        if (pieces.size() != 2)
            return std::nullopt;
        return DependencyChange{*bump->front(), u"npm"_s, cleanVersion(pieces[0]), cleanVersion(pieces[1])};
    }
    if (const auto update = firstMatch(
            uR"re(^(?:chore\(deps(?:-dev)?\):\s*)?[Uu]pdate\s+(?:dependency\s+)?(\S+)\s+to\s+v?(\S+))re", title)) {
        if (update->size() != 2 || !(*update)[0] || !(*update)[1])
            return std::nullopt;
        return DependencyChange{*(*update)[0], u"npm"_s, std::nullopt, cleanVersion(*(*update)[1])};
    }
    return std::nullopt;
}
