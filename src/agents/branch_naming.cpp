/*
 * Turns a task's title into a branch name, by way of the agent where that works. `name` runs
 * `askAgent` in the background and gives its raw reply to `fromReply`, which takes the cleaned
 * reply or, failing that, the slug of the title; `compose` then adds issue number and prefix. A
 * missing tool, a failed run and an unusable reply all lead to the title, so the caller of `name`
 * needs no error path.
 */
#include "agents/branch_naming.h"

#include "model/branch_slug.h"
#include "platform/background_work.h"
#include "platform/log.h"
#include "platform/test_host.h"
#include "terminal/terminal_environment.h"
#include "text/tools.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>

#include <array>

using namespace std::chrono_literals;

namespace {

// Words a name made from a title leaves out.
constexpr std::array<const char16_t*, 15> littleWords{u"a",    u"an", u"the", u"that", u"this", u"with", u"to", u"from",
                                                      u"for", u"and", u"of",  u"in",   u"on",   u"it",   u"its"};

bool isLittleWord(const QString& word)
{
    return std::ranges::any_of(littleWords, [&](const char16_t* little) { return word == QStringView(little); });
}

// `characters` is a set rather than a prefix: "#!12" without "#!" gives "12", and a text made only
// of such characters becomes empty.
QString trimmedOf(QString text, const QString& characters)
{
    while (!text.isEmpty() && characters.contains(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && characters.contains(text.back()))
        text.chop(1);
    return text;
}

} // namespace

namespace BranchNaming {

std::optional<QString> cleanReply(const QString& reply)
{
    // Each line that isn't blank overwrites the one before, so "Here is a name:", then
    // "fix-login", then a final line break gives "fix-login".
    QString last;
    for (const QString& line : reply.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString trimmed = trimmedOf(line, QStringLiteral(" \t"));
        if (!trimmed.isEmpty())
            last = trimmed;
    }
    if (last.isEmpty())
        return std::nullopt;
    const QString slug = branchSlug(trimmedOf(last, QStringLiteral("`\"'")));
    // The limits catch replies that aren't names: "login" is one word and refused, as is a
    // sentence of seven. Up to six words pass, more than the prompt asks for.
    const qsizetype words = slug.split(u'-', Qt::SkipEmptyParts).size();
    if (words < 2 || words > 6 || slug.size() > 48)
        return std::nullopt;
    return slug;
}

QString titleSlug(const QString& title)
{
    const QStringList words = branchSlug(title).split(u'-', Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString& word : words) {
        if (!isLittleWord(word))
            kept.append(word);
    }
    // A title such as "To and from" would lose every word, so all of them come back.
    if (kept.isEmpty())
        kept = words;
    // The cut comes after the filter, so little words don't use up the five places: "Fix the crash
    // on start" keeps "fix-crash-start".
    return kept.mid(0, 5).join(u'-');
}

QString compose(const QString& name, const std::optional<QString>& issue, BranchPrefix branchPrefix)
{
    const QString number = issue ? trimmedOf(*issue, QStringLiteral("#!")) : QString();
    // Issue "#12" and name "fix-login" give "12-fix-login"; either one alone stands without the
    // hyphen.
    const QString joined = number.isEmpty() ? name : name.isEmpty() ? number : number + u'-' + name;
    // A prefix is never returned by itself, so an empty result still tells the caller that there
    // is no name.
    if (joined.isEmpty())
        return joined;
    return prefix(branchPrefix) + joined;
}

std::optional<QString> askAgent(const QString& task)
{
    if (TestHost::isRunning())
        return std::nullopt;
    const std::optional<QString> claude = Tools::locate(QStringLiteral("claude"), QDateTime::currentDateTimeUtc());
    if (!claude)
        return std::nullopt;
    Tools::Environment environment;
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    for (const QString& name : inherited.keys())
        environment.insert(name, inherited.value(name));
    // The inherited variables are copied first so that those of an agent can be taken out before
    // the new process sees them. LANG is filled in only where it is missing, which keeps the
    // user's own choice.
    environment = TerminalEnvironment::removeAgentVariables(environment);
    if (!environment.contains(QStringLiteral("LANG")))
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    const QString prompt =
        QStringLiteral("Name a git branch for this task. Reply with only the name: 2 to 4 lowercase words joined by "
                       "hyphens, no prefix, no quotes, nothing else. Task: ") +
        task;
    const auto output = Tools::run(*claude, {.arguments = {QStringLiteral("-p"), prompt, QStringLiteral("--model"),
                                                          QStringLiteral("haiku")},
                                             .environment = environment,
                                             .limit = 20s});
    if (output && output->status == 0)
        return output->stdout;
    qCInfo(lcHandoff, "Claude didn't name the branch; using one made from the title");
    return std::nullopt;
}

QString fromReply(const std::optional<QString>& reply, const QString& title, const std::optional<QString>& issue,
                  BranchPrefix prefix)
{
    const std::optional<QString> cleaned = reply ? cleanReply(*reply) : std::nullopt;
    return compose(cleaned.value_or(titleSlug(title)), issue, prefix);
}

// Title, issue and `done` are captured by value, since the caller's references may be gone when
// the reply arrives.
void name(const QString& title, const std::optional<QString>& issue, BranchPrefix branchPrefix,
          std::function<void(const QString& name)> done)
{
    // The application carries the answer: the window that asked may close
    // meanwhile, and the task keeps the name all the same.
    runInBackground(
        QCoreApplication::instance(), [title] { return askAgent(title); },
        [title, issue, branchPrefix, done = std::move(done)](const std::optional<QString>& reply) {
            done(fromReply(reply, title, issue, branchPrefix));
        });
}

} // namespace BranchNaming
