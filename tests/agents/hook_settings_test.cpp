/*
 * Feeds guard paths and earlier settings to AgentSignal::hookSettings and checks the JSON that
 * comes back. Small helpers build the expected hook groups and dig single commands out of the
 * result, so most checks compare parsed objects and not text. One test goes further and runs the
 * generated guard command through a real shell, feeding it JSON on standard input and reading its
 * exit code and error output. The last test calls writeHookSettings, which puts real files on
 * disk, and inspects their paths, permissions and content.
 */
#include "agents/hook_settings.h"

#include "agents/branch_guard.h"
#include "code/workspace/agent_signal.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Bytes that are not a JSON object give an empty object here, so broken output shows up as missing
// keys and not as a parse error.
QJsonObject parsed(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// A null matcher still yields a "matcher" key holding an empty string, so a comparison with this
// group fails if the generated group leaves the key out.
QJsonObject group(const QString& matcher, const QString& command, int timeout)
{
    return {{u"matcher"_s, matcher},
            {u"hooks"_s, QJsonArray{QJsonObject{{u"type"_s, u"command"_s}, {u"command"_s, command}, {u"timeout"_s, timeout}}}}};
}

// Looks only at the first hook of the group at `index`. A missing event or an index past the end
// falls through Qt's undefined values to an empty string, so a wrong shape fails the comparison
// without crashing.
QString commandOf(const QJsonObject& events, const QString& event, int index = 0)
{
    return events.value(event).toArray().at(index).toObject().value(u"hooks"_s).toArray().at(0).toObject().value(
        u"command"_s).toString();
}

TEST(HookSettingsTest, FreshFileHoldsTheFourHooks)
{
    const QJsonObject document = parsed(AgentSignal::hookSettings(u"/data/tavrin-branch-guard.sh"_s, {}));
    ASSERT_EQ(document.keys(), QStringList{u"hooks"_s});
    const QJsonObject events = document.value(u"hooks"_s).toObject();
    // QJsonObject returns its keys sorted, so this list has to stay alphabetical whatever order
    // the hooks are written in.
    EXPECT_EQ(events.keys(), (QStringList{u"Notification"_s, u"PreToolUse"_s, u"Stop"_s, u"UserPromptSubmit"_s}));
    EXPECT_EQ(events.value(u"UserPromptSubmit"_s).toArray(),
              QJsonArray{group(QString(), u"cat \"$TAVRIN_ACTIVE_FILE\" 2>/dev/null || true"_s, 5)});
    EXPECT_EQ(events.value(u"Stop"_s).toArray(),
              QJsonArray{group(QString(), u"printf finished > \"$TAVRIN_AGENT_STATE\" 2>/dev/null || true"_s, 5)});
    EXPECT_EQ(events.value(u"Notification"_s).toArray(),
              QJsonArray{group(u"permission_prompt|elicitation_dialog"_s,
                               u"printf asking > \"$TAVRIN_AGENT_STATE\" 2>/dev/null || true"_s, 5)});
    const QJsonArray guard = events.value(u"PreToolUse"_s).toArray();
    ASSERT_EQ(guard.size(), 1);
    EXPECT_EQ(guard[0].toObject().value(u"matcher"_s), u"Bash"_s);
    EXPECT_TRUE(commandOf(events, u"PreToolUse"_s).contains(u"/bin/sh '/data/tavrin-branch-guard.sh' ||"_s));
}

TEST(HookSettingsTest, UsersOwnEntriesSurviveAndOldOwnEntriesGo)
{
    // The timeout of 3 differs from the 5 used by the generated hooks, so a rewritten user entry
    // would be noticed.
    const QJsonObject userStop = group(QString(), u"say done"_s, 3);
    // The old entries differ from what is generated now: the Stop command lacks "2>/dev/null" and
    // the guard lies under /old. Matching on the exact current text would therefore miss them. The
    // old guard also shares one group with the user's lint-command, so dropping the whole group
    // would lose a user hook.
    const QJsonObject existing{
        {u"model"_s, u"opus"_s},
        {u"hooks"_s,
         QJsonObject{
             {u"Stop"_s,
              QJsonArray{userStop, group(QString(), u"printf finished > \"$TAVRIN_AGENT_STATE\" || true"_s, 5)}},
             {u"PreToolUse"_s,
              QJsonArray{QJsonObject{
                  {u"matcher"_s, u"Bash"_s},
                  {u"hooks"_s,
                   QJsonArray{QJsonObject{{u"type"_s, u"command"_s}, {u"command"_s, u"/bin/sh '/old/tavrin-branch-guard.sh'"_s}},
                              QJsonObject{{u"type"_s, u"command"_s}, {u"command"_s, u"lint-command"_s}}}}}}},
             {u"SessionStart"_s, QJsonArray{group(QString(), u"echo hello"_s, 1)}}}}};
    const QByteArray first = AgentSignal::hookSettings(u"/new/tavrin-branch-guard.sh"_s, QJsonDocument(existing).toJson());
    // Written again over itself, nothing grows.
    const QByteArray again = AgentSignal::hookSettings(u"/new/tavrin-branch-guard.sh"_s, first);
    // Compared as bytes, so key order and formatting must be stable too.
    EXPECT_EQ(again, first);

    const QJsonObject document = parsed(first);
    EXPECT_EQ(document.value(u"model"_s), u"opus"_s);
    const QJsonObject events = document.value(u"hooks"_s).toObject();
    EXPECT_EQ(events.value(u"SessionStart"_s).toArray(), QJsonArray{group(QString(), u"echo hello"_s, 1)});
    const QJsonArray stop = events.value(u"Stop"_s).toArray();
    // Two entries went in, the old generated one was dropped and a new one was added after the
    // user's, which again makes two.
    ASSERT_EQ(stop.size(), 2);
    EXPECT_EQ(stop[0].toObject(), userStop);
    EXPECT_EQ(commandOf(events, u"Stop"_s, 1), u"printf finished > \"$TAVRIN_AGENT_STATE\" 2>/dev/null || true"_s);
    const QJsonArray guard = events.value(u"PreToolUse"_s).toArray();
    // The user's group stays first with its one remaining hook, and the new guard gets a group of
    // its own behind it.
    ASSERT_EQ(guard.size(), 2);
    EXPECT_EQ(guard[0].toObject().value(u"hooks"_s).toArray().size(), 1);
    EXPECT_EQ(commandOf(events, u"PreToolUse"_s, 0), u"lint-command"_s);
    EXPECT_TRUE(commandOf(events, u"PreToolUse"_s, 1).contains(u"/bin/sh '/new/tavrin-branch-guard.sh'"_s));

    // A damaged file is started afresh.
    EXPECT_EQ(parsed(AgentSignal::hookSettings(u"/g"_s, "{not json")), parsed(AgentSignal::hookSettings(u"/g"_s, {})));
}

// Runs the guard hook's command as the agent's hook runner does.
int runGuardHook(const QString& command, const QString& folder, QString* stderr = nullptr)
{
    QProcess shell;
    shell.setWorkingDirectory(folder);
    shell.start(u"/bin/sh"_s, {u"-c"_s, command});
    shell.write(R"({"tool_name":"Bash","tool_input":{"command":"git commit -m x"}})");
    // The script under test reads its input with cat, which ends only at end of file. With the
    // channel left open it would keep waiting.
    shell.closeWriteChannel();
    shell.waitForFinished();
    if (stderr)
        *stderr = QString::fromUtf8(shell.readAllStandardError());
    return shell.exitCode();
}

TEST(HookSettingsTest, GuardInAFolderWithAQuoteStillRuns)
{
    QTemporaryDir root;
    // The single quote would end a single-quoted shell string early, while the double quotes and
    // $(x) would be interpreted inside a double-quoted one. The path reaches the script only if it
    // is escaped for the shell.
    const QString folder = root.filePath(u"it's \"here\" $(x)"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString guard = folder + u"/tavrin-branch-guard.sh"_s;
    QFile script(guard);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script needs no execute permission because the hook command hands it to /bin/sh.
    script.write("cat >/dev/null; echo ran >&2; exit 2\n");
    script.close();
    const QString command = commandOf(parsed(AgentSignal::hookSettings(guard, {})).value(u"hooks"_s).toObject(),
                                      u"PreToolUse"_s);
    QString said;
    // The script's own exit code 2 must come through unchanged, and the exact match on its output
    // shows that the fallback after "||" adds no message of its own in this case.
    EXPECT_EQ(runGuardHook(command, root.path(), &said), 2);
    EXPECT_EQ(said, u"ran\n"_s);

    // A guard that cannot run refuses.
    ASSERT_TRUE(QFile::remove(guard));
    // The exit code is 2 here as well, so only the message tells a guard that failed to run from
    // one that refused.
    EXPECT_EQ(runGuardHook(command, root.path(), &said), 2);
    EXPECT_TRUE(said.contains(u"Tavrin's branch guard could not run"_s)) << said.toStdString();
}

TEST(HookSettingsTest, WritingPutsBothFilesInThePrivateFolder)
{
    const QString settings = AgentSignal::writeHookSettings();
    EXPECT_EQ(settings, AgentSignal::filesFolder() + u"/claude-settings.json"_s);
    const QString guard = AgentSignal::filesFolder() + u"/tavrin-branch-guard.sh"_s;
    // Qt keeps one hex digit each for owner, user, group and other, so the mask 0x7777 covers them
    // all. The expected flags add up to 0x7700, meaning that group and others must have no access.
    EXPECT_EQ(QFile::permissions(guard) & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ExeUser);
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(commandOf(parsed(file.readAll()).value(u"hooks"_s).toObject(), u"PreToolUse"_s)
                    .contains(u"/bin/sh '"_s + guard + u'\''));
}

} // namespace
