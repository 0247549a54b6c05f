/*
 * Writes the shell line that upgrades a package, or refuses the step. command() and the npm batch
 * both pass a step through checkStep() first and then build each word from name and version with
 * shellQuote(), so no line holds an unchecked name. The check keeps a word from being read as an
 * option or a malformed name; the quoting keeps the shell from splitting or expanding it.
 * batchCommand() picks the cards of one registry and hands a lone card outside npm to command().
 */
#include "stack/upgrade_command.h"

#include "stack/card_package.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Plain ASCII ranges rather than QChar::isLetter(), so that accented or other non-ASCII letters
// send a word into quotes.
bool isBareFirst(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'@' ||
           c == u'.' || c == u'/';
}

bool isBareRest(QChar c)
{
    return isBareFirst(c) || c == u'+' || c == u':' || c == u'=' || c == u'-';
}

// The naming rules of each registry's own tools, as far as they keep a name to
// plain words: npm (with an optional @scope/), PyPI's normalised names,
// Composer's vendor/package, gems, crates, NuGet ids and Go module paths.
const QRegularExpression* nameGrammar(const QString& registry)
{
    using Pattern = QRegularExpression;
    // Built once and kept for the program's life, so the pointer handed out stays valid. Each
    // pattern is anchored at both ends, since hasMatch() alone would accept a match inside a
    // longer name. Packagist's needs the slash: "acme/kit" passes and "kit" doesn't.
    static const QHash<QString, Pattern> grammars{
        {u"npm"_s,
         Pattern(uR"(^(@[a-z0-9~][a-z0-9._~-]*/)?[a-z0-9~][a-z0-9._~-]*$)"_s, Pattern::CaseInsensitiveOption)},
        {u"pypi"_s, Pattern(uR"(^[a-z0-9]([a-z0-9._-]*[a-z0-9])?$)"_s, Pattern::CaseInsensitiveOption)},
        {u"packagist"_s, Pattern(uR"(^[a-z0-9]([_.-]?[a-z0-9]+)*/[a-z0-9](([_.]|-{1,2})?[a-z0-9]+)*$)"_s,
                                 Pattern::CaseInsensitiveOption)},
        {u"rubygems"_s, Pattern(uR"(^[a-zA-Z0-9][a-zA-Z0-9._-]*$)"_s)},
        {u"cargo"_s, Pattern(uR"(^[a-zA-Z][a-zA-Z0-9_-]{0,63}$)"_s)},
        {u"nuget"_s, Pattern(uR"(^[a-zA-Z0-9_]+([._-][a-zA-Z0-9_]+)*$)"_s)},
        {u"go"_s, Pattern(uR"(^[a-zA-Z0-9~_][a-zA-Z0-9._~-]*(/[a-zA-Z0-9._~-]+)*$)"_s)},
    };
    const auto found = grammars.constFind(registry);
    return found != grammars.cend() ? &found.value() : nullptr;
}

std::expected<void, StackError> checkStep(const UpgradeStep& step, const QString& registry)
{
    const QRegularExpression* grammar = nameGrammar(registry);
    // The empty and leading "-" tests hold for every registry; a registry without a grammar gets
    // only these two.
    if (step.name.isEmpty() || step.name.startsWith(u'-') || (grammar && !grammar->match(step.name).hasMatch()))
        return std::unexpected(StackError{StackError::Kind::refusedName, step.name, registry});
    // cargo and dotnet take the version as a word of its own, where a leading "-" would make it an
    // option.
    if (step.to.startsWith(u'-'))
        return std::unexpected(StackError{StackError::Kind::refusedVersion, step.to, registry});
    return {};
}

} // namespace

QString UpgradeCommand::shellQuote(QStringView word)
{
    // The empty test comes first because front() and sliced(1) need at least one character; an
    // empty word falls through and becomes ''.
    if (!word.isEmpty() && isBareFirst(word.front()) && std::ranges::all_of(word.sliced(1), isBareRest))
        return word.toString();
    QString quoted = u"'"_s;
    for (QChar c : word) {
        // Closes the quotes, writes the character behind a backslash and opens them again: it's
        // becomes 'it'\''s'.
        if (c == u'\'' || c == u'\\')
            quoted += u"'\\"_s + c + u"'"_s;
        else
            quoted += c;
    }
    return quoted + u"'"_s;
}

std::expected<QString, StackError> UpgradeCommand::command(const UpgradeStep& step, const QString& registry)
{
    if (auto checked = checkStep(step, registry); !checked)
        return std::unexpected(checked.error());
    const QString& name = step.name;
    const QString& to = step.to;
    if (registry == u"npm"_s)
        return u"npm install "_s + shellQuote(name + u"@"_s + to);
    if (registry == u"pypi"_s)
        return u"pip install "_s + shellQuote(name + u"=="_s + to);
    if (registry == u"packagist"_s)
        return u"composer require "_s + shellQuote(name + u":"_s + to);
    // The line carries no target: Bundler itself picks a version that the Gemfile allows.
    if (registry == u"rubygems"_s)
        return u"bundle update "_s + shellQuote(name);
    if (registry == u"cargo"_s)
        return u"cargo update -p "_s + shellQuote(name) + u" --precise "_s + shellQuote(to);
    if (registry == u"nuget"_s)
        return u"dotnet add package "_s + shellQuote(name) + u" --version "_s + shellQuote(to);
    if (registry == u"go"_s) {
        // Go module versions carry their "v"; a version that has one keeps it.
        return u"go get "_s + shellQuote(name + u"@"_s + (to.startsWith(u'v') ? to : u"v"_s + to));
    }
    return shellQuote(name + u"@"_s + to);
}

bool UpgradeCommand::hasManager(const QString& registry)
{
    // Must list the same registries as the branches of command(); a new branch there needs an
    // entry here too.
    static const QStringList managed{u"npm"_s, u"pypi"_s, u"packagist"_s, u"rubygems"_s,
                                     u"cargo"_s, u"nuget"_s, u"go"_s};
    return managed.contains(registry);
}

std::optional<QString> UpgradeCommand::batchCommand(const QList<CardPackage>& cards, const QString& registry)
{
    QList<UpgradeStep> steps;
    for (const CardPackage& card : cards) {
        if (card.registry == registry && !card.to.isEmpty())
            steps.append(UpgradeStep{card.name, card.from, card.to, std::nullopt});
    }
    if (steps.isEmpty() || (registry != u"npm"_s && steps.size() > 1))
        return std::nullopt;
    if (registry != u"npm"_s) {
        const auto line = command(steps.first(), registry);
        return line ? std::optional(*line) : std::nullopt;
    }
    QStringList words{u"npm install"_s};
    for (const UpgradeStep& step : steps) {
        // Checked here because this path doesn't go through command(). One refused card drops the
        // whole line, so a batch is never handed out with a package silently left off.
        if (!checkStep(step, registry))
            return std::nullopt;
        words.append(shellQuote(step.name + u"@"_s + step.to));
    }
    return words.join(u' ');
}
