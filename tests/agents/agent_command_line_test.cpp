/*
 * Checks the shell lines that start Claude Code and Codex. Some tests compare the generated text
 * with a literal line, which pins the order of its parts. Others run the line through StubPrograms
 * and compare the arguments the stub received, which proves the quoting: a value has to survive
 * the shell as one word. The last two tests look at the command as a whole with the files written
 * for Claude, and at when a checkout counts as standing on the default branch.
 */
#include "agents/agent_command_line.h"
#include "stub_program.h"
#include "support/git_fixture.h"
#include "text/tools.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// None of these paths has to exist, as the tests only look for them in the text or in the words a
// stub received. The program is left unset, so the interactive Claude line starts plain "claude".
const AgentCommandLine::Files files{.settings = u"/data/claude-settings.json"_s,
                                    .mcpConfig = u"/data/claude-mcp.json"_s,
                                    .executable = u"/opt/tavrin/tavrin"_s};

// One comma-separated word, compared exactly, so the order and the spaces inside the brackets
// count. The adjacent literals join into a single string.
const QString talkOnlyTools =
    u"Bash(git checkout *),Bash(git switch *),Bash(git commit *),Bash(git reset *),Bash(git rebase *),"
    "Bash(git stash *),Bash(git push *),Bash(git restore *),Bash(git cherry-pick *),Edit,Write,MultiEdit,"
    "NotebookEdit"_s;

// The table fixes the order of the parts: prompt, allowed tools, talk-only words, the two files,
// then the conversation to resume. Each part appears only when its field of the request is set;
// the files are there even for an empty request.
TEST(AgentCommandLineTest, ClaudeLinesPutEachPartInItsPlace)
{
    // This local hides the constant of the same name, which is why the call below has to say
    // ::files.
    const QString files = u" --settings '/data/claude-settings.json' --mcp-config '/data/claude-mcp.json'"_s;
    // The prompt stands inside single quotes, where a shell has no escape for a quote. Each one
    // closes the string, adds an escaped quote and opens it again, so "repository's" becomes
    // "repository'\''s".
    const QString prompt = AgentCommandLine::systemPrompt(u"main"_s).last().replace(u"'"_s, u"'\\''"_s);
    const QString talkOnly =
        u" '--disallowedTools' '"_s + talkOnlyTools + u"' '--append-system-prompt' '"_s + prompt + u'\'';
    const struct {
        const char* name;
        AgentCommandLine::Request request;
        QString text;
    } cases[] = {
        {"nothing", {}, u"exec claude"_s + files},
        {"prompt", {.prompt = u"Fix it"_s}, u"exec claude 'Fix it'"_s + files},
        {"preapproved",
         {.preapprove = true},
         u"exec claude --allowedTools 'Bash,Edit,Write,MultiEdit,NotebookEdit,WebFetch,WebSearch'"_s + files},
        {"talk only", {.chatOnlyOn = u"main"_s}, u"exec claude"_s + talkOnly + files},
        {"resuming", {.resuming = u"abc-123"_s}, u"exec claude"_s + files + u" --resume 'abc-123'"_s},
        {"everything",
         {.resuming = u"abc-123"_s, .prompt = u"Go"_s, .chatOnlyOn = u"main"_s, .preapprove = true},
         u"exec claude 'Go' --allowedTools 'Bash,Edit,Write,MultiEdit,NotebookEdit,WebFetch,WebSearch'"_s + talkOnly +
             files + u" --resume 'abc-123'"_s},
    };
    // The case's name goes into the failure message, as the long lines alone would not tell which
    // row failed.
    for (const auto& each : cases)
        EXPECT_EQ(AgentCommandLine::text(CodingAgent::claude, each.request, ::files), each.text) << each.name;
}

TEST(AgentCommandLineTest, TalkOnlyPromptNamesTheBranchTwice)
{
    const QStringList words = AgentCommandLine::systemPrompt(u"trunk"_s);
    // Asserted rather than expected, since the checks below index up to words[3].
    ASSERT_EQ(words.size(), 4);
    EXPECT_EQ(words[0], u"--disallowedTools"_s);
    EXPECT_EQ(words[1], talkOnlyTools);
    EXPECT_EQ(words[2], u"--append-system-prompt"_s);
    EXPECT_TRUE(words[3].startsWith(u"This checkout is on `trunk`, the repository's default branch"_s));
    EXPECT_TRUE(words[3].contains(u"(column \"doing\")"_s));
    EXPECT_TRUE(words[3].contains(u"\n\nOne exception: shipping what's already on `trunk` is done here"_s));
    EXPECT_TRUE(words[3].endsWith(u"it decides what gets published."_s));
}

TEST(AgentCommandLineTest, CodexLineTriesEachPlaceWithTheSameTail)
{
    // Two layers of quoting meet here. The single quotes are the shell's, so $TAVRIN_AGENT_STATE
    // is not expanded when Codex starts but only when the /bin/sh named in notify runs. The
    // backslashes before the inner double quotes belong to the TOML string.
    const QString tail = u" -c 'mcp_servers.tavrin.command=\"/opt/tavrin/tavrin\"' -c 'mcp_servers.tavrin.args=[\"--mcp\"]'"
                         " -c 'notify=[\"/bin/sh\",\"-c\",\"printf finished > \\\"$TAVRIN_AGENT_STATE\\\" 2>/dev/null "
                         "|| true\"]' resume 'abc-123' 'Go on'"_s;
    // The search path is tried first, then the usual folders in their order. With folders /a and
    // /b the line reads: if command -v codex, elif [ -x '/a/codex' ], elif [ -x '/b/codex' ], else
    // exit 127. Every branch that starts Codex must carry the same tail, or the arguments would
    // depend on where it was found.
    QString expected = u"if command -v codex >/dev/null 2>&1; then exec codex"_s + tail + u"; "_s;
    for (const QString& folder : Tools::usualFolders())
        expected += u"elif [ -x '"_s + folder + u"/codex' ]; then exec '"_s + folder + u"/codex'"_s + tail + u"; "_s;
    expected += u"else exit 127; fi"_s;
    // Talk-only and preapproval are Claude Code's alone.
    EXPECT_EQ(AgentCommandLine::text(CodingAgent::codex,
                                     {.resuming = u"abc-123"_s, .prompt = u"Go on"_s, .chatOnlyOn = u"main"_s,
                                      .preapprove = true},
                                     files),
              expected);
}

// Values that a shell would read as more than text, each of which must arrive
// as the one word it was.
const QString hostile[] = {
    u"it's \"quoted\" and 'again'"_s,
    u"two\nlines\n"_s,
    u"$(touch /tmp/should-not-exist) `id` ${HOME} $HOME"_s,
    u"back\\slash \\' \\\" ; | & > < * ?"_s,
    u"-starts-like-an-option --resume x"_s,
    u"ünïcödé — “quotes” 🙂"_s,
    u"'"_s,
};

// The same value goes in as prompt, conversation and branch name at once, so it is tested as a
// bare word and also inside the longer system prompt.
TEST(AgentCommandLineTest, HostileValuesReachClaudeByteForByte)
{
    StubPrograms stubs;
    stubs.add(u"claude"_s);
    for (const QString& value : hostile) {
        // The file paths are hostile too: a quote in one, a line break and a command substitution
        // in the other.
        const AgentCommandLine::Files odd{.settings = u"/data/it's/claude-settings.json"_s,
                                          .mcpConfig = u"/data/\n$(x)/claude-mcp.json"_s};
        const auto run = stubs.run(AgentCommandLine::text(
            CodingAgent::claude, {.resuming = value, .prompt = value, .chatOnlyOn = value, .preapprove = true}, odd));
        // A failed run ends the test here with the shell's own message, as its arguments would say
        // nothing about the quoting.
        ASSERT_EQ(run.status, 0) << run.stderr.toStdString();
        // Expected in the order of the line. The value that starts with a dash and contains
        // "--resume x" must still count as one word, in the first place as in the last.
        QStringList expected{value, u"--allowedTools"_s, AgentCommandLine::preapprovedTools().join(u',')};
        expected << AgentCommandLine::systemPrompt(value);
        expected << u"--settings"_s << odd.settings << u"--mcp-config"_s << odd.mcpConfig << u"--resume"_s << value;
        EXPECT_EQ(run.arguments, expected) << value.toStdString();
    }
}

TEST(AgentCommandLineTest, HeadlessClaudeQuotesEveryWord)
{
    // Here the program and the flags are quoted as well, unlike in the interactive line, where
    // "exec claude" and "--settings" stand bare.
    EXPECT_TRUE(AgentCommandLine::headlessText(u"/opt/bin/claude"_s, files, std::nullopt, std::nullopt)
                    .startsWith(u"exec '/opt/bin/claude' '-p' '--input-format' "_s));
    // Without a branch name no system prompt words follow, so the conversation to resume ends the
    // line.
    EXPECT_TRUE(AgentCommandLine::headlessText(u"/opt/bin/claude"_s, files, u"c-1"_s, std::nullopt)
                    .endsWith(u"'--mcp-config' '/data/claude-mcp.json' '--resume' 'c-1'"_s));

    StubPrograms stubs;
    stubs.add(u"claude"_s);
    for (const QString& value : hostile) {
        // The program is given by its full path, so this line does not depend on the search path
        // to find the stub.
        const auto run = stubs.run(AgentCommandLine::headlessText(stubs.bin() + u"/claude"_s, files, value, value));
        ASSERT_EQ(run.status, 0) << run.stderr.toStdString();
        QStringList expected{u"-p"_s,           u"--input-format"_s,           u"stream-json"_s, u"--output-format"_s,
                             u"stream-json"_s,  u"--verbose"_s,                u"--permission-prompt-tool"_s,
                             u"stdio"_s,        u"--settings"_s,               files.settings,   u"--mcp-config"_s,
                             files.mcpConfig,   u"--resume"_s,                 value};
        // The system prompt comes after "--resume" here, while the interactive line puts it before
        // the files.
        expected << AgentCommandLine::systemPrompt(value);
        EXPECT_EQ(run.arguments, expected) << value.toStdString();
    }
}

// Codex reads each "-c" value as TOML; Python's reader stands in for it. The
// server's command of each assignment, read in one run.
QStringList tomlCommands(const QStringList& assignments)
{
    // The assignments travel as a JSON array on standard input, so hostile values need no further
    // quoting for Python's command line. It takes a python3 that has the tomllib module.
    QProcess python;
    python.start(u"python3"_s,
                 {u"-c"_s, u"import sys, tomllib, json; print(json.dumps([tomllib.loads(a)['mcp_servers']['tavrin']"
                           "['command'] for a in json.load(sys.stdin)]))"_s});
    python.write(QJsonDocument(QJsonArray::fromStringList(assignments)).toJson());
    // json.load reads to the end of the input; with the channel left open the script would keep
    // waiting.
    python.closeWriteChannel();
    python.waitForFinished();
    QStringList commands;
    // If Python fails there is no output to parse and the list stays empty, which the caller's
    // comparison then reports.
    for (const QJsonValue& command : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        commands << command.toString();
    return commands;
}

// The conversation and the prompt pass through the shell alone and are compared directly. The
// executable passes through the shell and then TOML, so its assignment is collected and decoded
// after the loop.
TEST(AgentCommandLineTest, HostileValuesReachCodexByteForByte)
{
    StubPrograms stubs;
    stubs.add(u"codex"_s);
    QStringList executables;
    QStringList assignments;
    for (const QString& value : hostile) {
        const QString executable = u"/opt/"_s + value + u"/tavrin"_s;
        const auto run = stubs.run(
            AgentCommandLine::text(CodingAgent::codex, {.resuming = value, .prompt = value}, {.executable = executable}));
        ASSERT_EQ(run.status, 0) << run.stderr.toStdString();
        // Nine words are three pairs of "-c" and a value, then "resume", the conversation and the
        // prompt. The values therefore stand at 1, 3 and 5, and mid(6) is the rest.
        ASSERT_EQ(run.arguments.size(), 9) << value.toStdString();
        EXPECT_EQ(run.arguments.mid(6), (QStringList{u"resume"_s, value, value}));
        EXPECT_EQ(run.arguments[3], u"mcp_servers.tavrin.args=[\"--mcp\"]"_s);
        EXPECT_EQ(run.arguments[5],
                  u"notify=[\"/bin/sh\",\"-c\",\"printf finished > \\\"$TAVRIN_AGENT_STATE\\\" 2>/dev/null || true\"]"_s);
        executables << executable;
        assignments << run.arguments[1];
    }
    EXPECT_EQ(tomlCommands(assignments), executables);
}

TEST(AgentCommandLineTest, AMissingProgramEndsWithTheShellsNotFound)
{
    StubPrograms stubs;
    // 127 is a shell's status for a command not found. Claude's line gets it from the failed exec,
    // Codex's from its own last branch.
    for (const CodingAgent agent : {CodingAgent::claude, CodingAgent::codex})
        EXPECT_EQ(stubs.run(AgentCommandLine::text(agent, {}, files)).status, 127);
}

// Found off the login shell's search path, Claude Code starts by its path.
TEST(AgentCommandLineTest, ClaudeFoundElsewhereStartsByItsPath)
{
    // Two separate sets of stubs: the line runs with the first, which has no claude added, and
    // names the program in the second by its path.
    StubPrograms onPath;
    StubPrograms elsewhere;
    elsewhere.add(u"claude"_s);
    AgentCommandLine::Files found = files;
    found.program = elsewhere.bin() + u"/claude"_s;
    const auto run = onPath.run(AgentCommandLine::text(CodingAgent::claude, {.prompt = u"Go"_s}, found));
    ASSERT_EQ(run.status, 0) << run.stderr.toStdString();
    // Only the first two words matter here: the prompt still leads, so the path took the place of
    // "claude" without shifting the arguments.
    EXPECT_EQ(run.arguments.first(2), (QStringList{u"Go"_s, u"--settings"_s}));
}

TEST(AgentCommandLineTest, ClaudeIsPointedAtFilesWrittenForIt)
{
    const AgentCommandLine::Command command = AgentCommandLine::commandLine(CodingAgent::claude, {});
    EXPECT_EQ(command.shell, Tools::loginShell());
    EXPECT_EQ(command.arguments.first(3), (QStringList{u"-l"_s, u"-i"_s, u"-c"_s}));

    StubPrograms stubs;
    stubs.add(u"claude"_s);
    const QStringList words = stubs.run(command.text()).arguments;
    // The words are "--settings", a path, "--mcp-config" and a path, so the paths stand at 1 and
    // 3.
    ASSERT_EQ(words.size(), 4);
    // Under the test host both files go to the private temporary folder.
    EXPECT_FALSE(words[1].startsWith(QDir::homePath()));
    EXPECT_TRUE(QFile::exists(words[1]));
    QFile mcp(words[3]);
    ASSERT_TRUE(mcp.open(QIODevice::ReadOnly));
    const QByteArray bytes = mcp.readAll();
    const QString executable = AgentCommandLine::executablePath();
    // Compared as parsed objects, so neither the order of keys nor the layout of the file matters.
    EXPECT_EQ(QJsonDocument::fromJson(bytes).object(),
              QJsonObject({{u"mcpServers"_s,
                            QJsonObject{{u"tavrin"_s, QJsonObject{{u"args"_s, QJsonArray{u"--mcp"_s}},
                                                                 {u"command"_s, executable}}}}}}));
    // Slashes stay plain, as the file is meant to be read by people too.
    EXPECT_TRUE(bytes.contains(executable.toUtf8()));
}

TEST(AgentCommandLineTest, TalkOnlyWhereTheCheckoutStandsOnTheDefaultBranch)
{
    GitFixture git;
    git.init(git.path(u"origin"_s));
    git.commit(git.path(u"origin"_s));
    git.git(git.root(), {u"clone"_s, u"--quiet"_s, u"origin"_s, u"work"_s});
    const QString work = git.path(u"work"_s);
    // A clone records which branch origin's HEAD points at, so the default branch can be told
    // without asking the remote.
    EXPECT_EQ(AgentCommandLine::onDefaultBranch(work), u"main"_s);
    git.git(work, {u"switch"_s, u"--quiet"_s, u"-c"_s, u"feature"_s});
    EXPECT_EQ(AgentCommandLine::onDefaultBranch(work), std::nullopt);
    // The detached checkout is at the very commit of main, yet gives no name: the branch counts,
    // not the commit.
    git.git(work, {u"checkout"_s, u"--quiet"_s, u"--detach"_s, u"main"_s});
    EXPECT_EQ(AgentCommandLine::onDefaultBranch(work), std::nullopt);
    QTemporaryDir plain;
    EXPECT_EQ(AgentCommandLine::onDefaultBranch(plain.path()), std::nullopt);
}

} // namespace
