/*
 * Checks how the app is registered in Claude Desktop's settings file: what state a given file is
 * read as, what adding writes, and when adding refuses. Each test first sets up a scoped home, so
 * that the settings path lies in a folder of its own, then writes a file there and calls the
 * functions on it. A table covers missing, damaged and outdated files, and the two tests after it
 * cover keeping other settings and detecting the desktop app.
 */
#include "agentapi/claude_desktop.h"

#include "file_bytes.h"
#include "support/case_name.h"
#include "support/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Kind = ClaudeDesktop::State::Kind;

// Both the command looked for and the one written. The table's JSON spells out the same path, so
// the two have to change together.
const QString ourCommand = QStringLiteral("/opt/tavrin/bin/tavrin");

// `before` is the state read from the file as given. After a successful add the state must be
// "added" whatever it was before, so no field is needed for that.
struct SettingsCase {
    std::string name;
    std::optional<QByteArray> file; // absent: no file
    ClaudeDesktop::State before;
    bool addRefused = false;
};

class ClaudeDesktopSettings : public testing::TestWithParam<SettingsCase> {};

} // namespace

TEST_P(ClaudeDesktopSettings, StateAndAdding)
{
    // Has to come before configPath(), whose result is expected to lie inside this home.
    ScopedHome home;
    const SettingsCase& row = GetParam();
    const QString config = ClaudeDesktop::configPath();
    EXPECT_EQ(config, home.path("config/Claude/claude_desktop_config.json"));
    if (row.file) {
        ASSERT_TRUE(writeFileBytes(config, *row.file));
    }
    // Presence of the app is passed in and not looked up, so the state depends on the settings
    // file alone.
    EXPECT_EQ(ClaudeDesktop::state(ourCommand, config, ClaudeDesktop::Install::present), row.before);

    const auto added = ClaudeDesktop::add(ourCommand, config);
    if (row.addRefused) {
        ASSERT_FALSE(added.has_value());
        EXPECT_EQ(added.error().errorDescription,
                  "Claude Desktop's settings file isn't valid JSON, so Tavrin left it alone.");
        // A refusal must leave the file as it was, byte for byte. The cases that are refused all
        // have a file, so reading its value here is valid.
        EXPECT_EQ(readFileBytes(config), *row.file);
        return;
    }
    ASSERT_TRUE(added.has_value()) << added.error().errorDescription.toStdString();
    EXPECT_EQ(ClaudeDesktop::state(ourCommand, config, ClaudeDesktop::Install::present),
              ClaudeDesktop::State::of(Kind::added));
    const QJsonObject written = QJsonDocument::fromJson(readFileBytes(config)).object();
    // Compares the whole entry: an old command or an extra argument like -v must be replaced and
    // not merged.
    EXPECT_EQ(written["mcpServers"]["tavrin"].toObject(),
              (QJsonObject{{"command", ourCommand}, {"args", QJsonArray{"--mcp"}}}));
}

// An empty file counts as no file yet, but a list at the top level is refused though it is valid
// JSON. A wrong type further in, such as mcpServers being a list, reads as not added and is
// replaced. ExtraArgument has the right command and still points elsewhere, because the arguments
// must match exactly.
INSTANTIATE_TEST_SUITE_P(
    Files, ClaudeDesktopSettings,
    testing::Values(
        SettingsCase{"NoFileYet", std::nullopt, ClaudeDesktop::State::of(Kind::notAdded)},
        SettingsCase{"EmptyFile", "", ClaudeDesktop::State::of(Kind::notAdded)},
        SettingsCase{"JsonList", "[1]", ClaudeDesktop::State::of(Kind::unreadable), true},
        SettingsCase{"NotJson", "{\"mcpServers\": ", ClaudeDesktop::State::of(Kind::unreadable), true},
        SettingsCase{"ServersIsAList", R"({"mcpServers":[]})", ClaudeDesktop::State::of(Kind::notAdded)},
        SettingsCase{"EntryIsNotAnObject", R"({"mcpServers":{"tavrin":"x"}})", ClaudeDesktop::State::of(Kind::notAdded)},
        SettingsCase{"AnotherCopy", R"({"mcpServers":{"tavrin":{"command":"/old/tavrin","args":["--mcp"]}}})",
                     ClaudeDesktop::State::pointsElsewhere("/old/tavrin")},
        SettingsCase{"ExtraArgument",
                     R"({"mcpServers":{"tavrin":{"command":"/opt/tavrin/bin/tavrin","args":["--mcp","-v"]}}})",
                     ClaudeDesktop::State::pointsElsewhere(ourCommand)},
        SettingsCase{"NoCommand", R"({"mcpServers":{"tavrin":{"args":["--mcp"]}}})",
                     ClaudeDesktop::State::pointsElsewhere("")}),
    CaseName());

TEST(ClaudeDesktopRegistration, AddingKeepsEverythingElse)
{
    ScopedHome home;
    const QString config = ClaudeDesktop::configPath();
    // Holds values that are easily lost on a rewrite: a null, a number beyond 32 bits, and another
    // server with an env of its own.
    ASSERT_TRUE(writeFileBytes(config, R"({"theme":"dark","flags":{"beta":null,"n":12345678901},)"
                      R"("mcpServers":{"files":{"command":"/usr/bin/files-mcp","args":["/home/me"],"env":{"A":"1"}}}})"));
    ASSERT_TRUE(ClaudeDesktop::add(ourCommand, config).has_value());
    // Other settings keep their values but not their layout: the file is written anew with sorted
    // keys and two spaces of indent, so "theme" moves from first to last.
    EXPECT_EQ(QString::fromUtf8(readFileBytes(config)), "{\n"
                                                   "  \"flags\" : {\n"
                                                   "    \"beta\" : null,\n"
                                                   "    \"n\" : 12345678901\n"
                                                   "  },\n"
                                                   "  \"mcpServers\" : {\n"
                                                   "    \"files\" : {\n"
                                                   "      \"args\" : [\n"
                                                   "        \"/home/me\"\n"
                                                   "      ],\n"
                                                   "      \"command\" : \"/usr/bin/files-mcp\",\n"
                                                   "      \"env\" : {\n"
                                                   "        \"A\" : \"1\"\n"
                                                   "      }\n"
                                                   "    },\n"
                                                   "    \"tavrin\" : {\n"
                                                   "      \"args\" : [\n"
                                                   "        \"--mcp\"\n"
                                                   "      ],\n"
                                                   "      \"command\" : \"/opt/tavrin/bin/tavrin\"\n"
                                                   "    }\n"
                                                   "  },\n"
                                                   "  \"theme\" : \"dark\"\n"
                                                   "}");
}

TEST(ClaudeDesktopRegistration, PresenceOfTheDesktopApp)
{
    ScopedHome home;
    const QString config = ClaudeDesktop::configPath();
    EXPECT_EQ(ClaudeDesktop::locate(), ClaudeDesktop::Install::absent);
    // Neither app nor settings file: the one combination here that reads as not installed.
    EXPECT_EQ(ClaudeDesktop::state(ourCommand, config, ClaudeDesktop::Install::absent),
              ClaudeDesktop::State::of(Kind::notInstalled));

    ASSERT_TRUE(writeFileBytes(home.path("data/applications/com.anthropic.claudefordesktop.desktop"), "[Desktop Entry]\n"));
    EXPECT_EQ(ClaudeDesktop::locate(), ClaudeDesktop::Install::present);
    // Removed again so that the next "present" can come only from the settings file.
    QFile::remove(home.path("data/applications/com.anthropic.claudefordesktop.desktop"));

    // A settings file without the app still decides the state.
    ASSERT_TRUE(writeFileBytes(config, R"({"mcpServers":{"tavrin":{"command":"/opt/tavrin/bin/tavrin","args":["--mcp"]}}})"));
    EXPECT_EQ(ClaudeDesktop::locate(), ClaudeDesktop::Install::present);
    // The same absent app as above, but now the entry in the file outweighs it.
    EXPECT_EQ(ClaudeDesktop::state(ourCommand, config, ClaudeDesktop::Install::absent),
              ClaudeDesktop::State::of(Kind::added));
}
