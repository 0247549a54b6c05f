#include "settings/agent_section.h"

#include "settings/agent_contact.h"
#include "settings/copyable_snippet.h"
#include "settings/new_button.h"
#include "settings_fixture.h"
#include "ui/styled_label.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString executable = u"/opt/tavrin/bin/tavrin"_qs;

class AgentSectionTest : public SettingsFixture {
protected:
    AgentSection* section() { return place(new AgentSection(environment(), executable)); }

    static void writeConfig(const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ClaudeDesktop::configPath()).path()));
        QFile file(ClaudeDesktop::configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QJsonObject readConfig()
    {
        QFile file(ClaudeDesktop::configPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }
};

TEST(AgentContactText, SaysHowLongAgoInWholeUnits)
{
    const QDateTime now(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
    struct Case {
        qint64 secondsAgo;
        QString text;
    };
    for (const Case& row : {Case{89, u"just now"_qs}, Case{90, u"1 minute ago"_qs}, Case{3599, u"59 minutes ago"_qs},
                            Case{3600, u"1 hour ago"_qs}, Case{86400, u"1 day ago"_qs}, Case{-30, u"just now"_qs}}) {
        SCOPED_TRACE(row.secondsAgo);
        EXPECT_EQ(AgentContact::relativeText(now.addSecs(-row.secondsAgo), now), row.text);
    }
    EXPECT_EQ(AgentContact::line(std::nullopt, now, now),
              u"Not listening yet \u2014 reopen this window in a moment."_qs);
    EXPECT_EQ(AgentContact::line(AgentEndpoint{4242, u"t"_qs}, std::nullopt, now),
              u"Waiting \u2014 nothing has connected yet. Ask Claude to list your projects."_qs);
    EXPECT_EQ(AgentContact::line(AgentEndpoint{4242, u"t"_qs}, now.addSecs(-7200), now), u"Last used 2 hours ago."_qs);
}

TEST(AgentContactText, APathWithBlanksStaysOneWordAndValidJson)
{
    const QString path = u"/home/sam/My Apps/it's/tavrin"_qs;
    EXPECT_EQ(AgentContact::claudeCodeCommand(executable),
              u"claude mcp add -s user tavrin -- /opt/tavrin/bin/tavrin --mcp"_qs);
    EXPECT_EQ(AgentContact::claudeCodeCommand(path),
              u"claude mcp add -s user tavrin -- '/home/sam/My Apps/it'\\''s/tavrin' --mcp"_qs);
    const QJsonObject entry = QJsonDocument::fromJson(AgentContact::desktopSnippet(u"/a \"b\"/t"_qs).toUtf8())
                                  .object()[u"mcpServers"_qs][u"tavrin"_qs]
                                  .toObject();
    EXPECT_EQ(entry[u"command"_qs].toString(), u"/a \"b\"/t"_qs);
}

TEST_F(AgentSectionTest, AddsTheBenchToClaudeDesktopOrSaysWhyNot)
{
    AgentSection* agents = section();
    EXPECT_EQ(agents->desktopLine().text(), u"Claude Desktop isn't on this computer."_qs);
    EXPECT_TRUE(agents->addButton().isHidden());

    // An entry that starts another copy is offered to be updated; other
    // servers and keys stay.
    writeConfig(
        R"({"theme":"dark","mcpServers":{"other":{"command":"x"},"tavrin":{"command":"/old/tavrin","args":["--mcp"]}}})");
    agents->refreshDesktop();
    EXPECT_EQ(agents->desktopLine().text(), u"Claude Desktop has Tavrin at /old/tavrin, not this copy."_qs);
    ASSERT_FALSE(agents->addButton().isHidden());
    EXPECT_EQ(agents->addButton().title(), u"UPDATE"_qs);
    QTest::mouseClick(&agents->addButton(), Qt::LeftButton);
    const QJsonObject config = readConfig();
    EXPECT_EQ(config[u"theme"_qs].toString(), u"dark"_qs);
    EXPECT_EQ(config[u"mcpServers"_qs][u"other"_qs][u"command"_qs].toString(), u"x"_qs);
    EXPECT_EQ(config[u"mcpServers"_qs][u"tavrin"_qs][u"command"_qs].toString(), executable);
    EXPECT_EQ(agents->desktopLine().text(), u"Added. Quit and reopen Claude to load it."_qs);
    EXPECT_TRUE(agents->addButton().isHidden());
    EXPECT_TRUE(agents->desktopSnippet().isHidden());
    render(u"agent-section"_qs);

    // Opened again, it has the tools.
    AgentSection* again = section();
    EXPECT_EQ(again->desktopLine().text(), u"Added. Claude Desktop has Tavrin's tools."_qs);

    // A file that is not JSON is left alone, with the entry to add by hand.
    writeConfig("{not json");
    again->refreshDesktop();
    EXPECT_TRUE(again->desktopLine().text().startsWith(u"Claude Desktop's settings file isn't valid JSON"_qs));
    EXPECT_TRUE(again->addButton().isHidden());
    EXPECT_FALSE(again->desktopSnippet().isHidden());
    render(u"agent-section-unreadable"_qs);
}

TEST_F(AgentSectionTest, TheContactLineFollowsTheServerAndTheLastCall)
{
    AgentSection* agents = section();
    EXPECT_EQ(agents->contactLine().text(), u"Not listening yet \u2014 reopen this window in a moment."_qs);
    endpoint = AgentEndpoint{4242, u"secret"_qs};
    wide.setLastAgentContactAt(QDateTime::currentDateTimeUtc().addSecs(-600));
    EXPECT_EQ(agents->contactLine().text(), u"Last used 10 minutes ago."_qs);
    EXPECT_FALSE(agents->contactLine().text().contains(u"secret"_qs));
}

TEST_F(AgentSectionTest, CopyPutsTheCommandOnTheClipboard)
{
    AgentSection* agents = section();
    NewButton& copy = agents->commandSnippet().copyButton();
    copy.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&copy, Qt::Key_Space);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AgentContact::claudeCodeCommand(executable));
    EXPECT_EQ(copy.title(), u"COPIED"_qs);
}

} // namespace
