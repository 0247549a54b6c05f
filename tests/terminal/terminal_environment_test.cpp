#include "terminal/shell_word.h"
#include "terminal/terminal.h"
#include "terminal/terminal_environment.h"

#include "support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment environmentOf(const QStringList& variables)
{
    QProcessEnvironment environment;
    for (const QString& variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    return environment;
}

TEST(TerminalEnvironment, DropsAgentVariablesAndAnnouncesAColourTerminal)
{
    const QStringList built = TerminalEnvironment::build(environmentOf(
        {QStringLiteral("CLAUDECODE=1"), QStringLiteral("CLAUDE_CONFIG_DIR=/x"), QStringLiteral("ANTHROPIC_API_KEY=k"),
         QStringLiteral("MY_CLAUDE=stays"), QStringLiteral("claude_lower=stays"), QStringLiteral("ANTHROPICX=stays"),
         QStringLiteral("TERM=dumb"), QStringLiteral("PATH=/bin")}));
    EXPECT_EQ(built, QStringList({QStringLiteral("ANTHROPICX=stays"), QStringLiteral("COLORTERM=truecolor"),
                                  QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("MY_CLAUDE=stays"),
                                  QStringLiteral("PATH=/bin"), QStringLiteral("TERM=xterm-256color"),
                                  QStringLiteral("TERM_PROGRAM=Tavrin"), QStringLiteral("claude_lower=stays")}));
}

TEST(TerminalEnvironment, AnInheritedLanguagePassesEvenWhenEmpty)
{
    EXPECT_TRUE(TerminalEnvironment::build(environmentOf({QStringLiteral("LANG=de_DE.UTF-8")}))
                    .contains(QStringLiteral("LANG=de_DE.UTF-8")));
    EXPECT_TRUE(TerminalEnvironment::build(environmentOf({QStringLiteral("LANG=")})).contains(QStringLiteral("LANG=")));
}

// Values a shell runs reach the program byte for byte, whatever they hold.
TEST(ShellWord, ValuesReachTheProgramUnchanged)
{
    QTemporaryDir folder;
    for (const QString& value : {QStringLiteral("it's \"quoted\""), QStringLiteral("two\nlines\r\n"),
                                 QStringLiteral("$HOME `id` $(id) \\ *"), QStringLiteral("'"), QString()}) {
        const QString file = folder.filePath(QStringLiteral("out"));
        Terminal terminal;
        ASSERT_TRUE(terminal
                        .start({.program = QStringLiteral("/bin/sh"),
                                .arguments = {QStringLiteral("-c"), QStringLiteral("printf %s ") +
                                                                        ShellWord::quoted(value) + QStringLiteral(" > ") +
                                                                        ShellWord::quoted(file)},
                                .environment = TerminalEnvironment::build(),
                                .folder = folder.path()})
                        .has_value());
        ASSERT_TRUE(waitUntil([&] { return terminal.hasEnded(); }));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), value.toUtf8());
    }
}

} // namespace
