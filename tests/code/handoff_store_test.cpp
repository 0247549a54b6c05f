/*
 * Checks the handoff records that windows share through one settings key, stored as a JSON object
 * with a record per checkout path. A change made in one window is written to the settings, and the
 * other window's store reads it from there and signals the change. The tests drive two workspaces
 * over the same settings, write the key directly, and decode damaged data to see that a bad record
 * is dropped alone.
 */
#include "code/workspace/code_workspace.h"
#include "code/workspace/handoff_store.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two windows' workspaces over one settings file.
class HandoffStoreTest : public testing::Test {
protected:
    // Each window is given the same settings object, which is the only link between them.
    std::unique_ptr<CodeWorkspace> window()
    {
        return std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()));
    }

    QTemporaryDir m_drafts;
    QTemporaryDir m_settings;
    // Declared after m_settings because it is built from that folder's path.
    Defaults m_defaults{m_settings.filePath(u"settings.ini"_s)};
};

const AgentHandoff::Handoff fix{.branch = u"fix-login"_s,
                                .base = u"main"_s,
                                .title = u"Fix the login"_s,
                                .issue = u"#12"_s,
                                .remotePath = u"acme/app"_s,
                                .pullRequest = 7};
// Leaves out the issue, remote path and request number that the record above fills in, so both
// forms go through storage.
const AgentHandoff::Handoff docs{.branch = u"docs"_s, .base = u"main"_s, .title = u"Write the docs"_s};

TEST_F(HandoffStoreTest, WindowsNeverWriteOverEachOthersRecords)
{
    auto first = window();
    auto second = window();
    int told = 0;
    // Counts the second window's signals only, one for a change made by either window. The counts
    // are read straight after each change, without running an event loop.
    QObject::connect(&second->handoffs(), &HandoffStore::changed, [&] { ++told; });

    EXPECT_TRUE(first->handoffs().set(u"/work/app-fix"_s, fix));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(second->handoffs().set(u"/work/app-docs"_s, docs));
    EXPECT_EQ(told, 2);
    // Holds only if the second window added its record to what the first had stored, not to the
    // empty list it began with.
    const AgentHandoff::Handoffs both{{u"/work/app-fix"_s, fix}, {u"/work/app-docs"_s, docs}};
    EXPECT_EQ(first->handoffs().handoffs(), both);
    EXPECT_EQ(HandoffStore::decode(m_defaults.dataValue(DefaultsKeys::codeHandoffs).value_or(QByteArray())), both);

    // Whatever else writes the key is read back and told.
    m_defaults.setData(DefaultsKeys::codeHandoffs, HandoffStore::encode({{u"/work/app-docs"_s, docs}}));
    EXPECT_EQ(told, 3);
    // The write above replaced the whole value, so a record that no window removed is gone here
    // too.
    EXPECT_FALSE(second->handoffs().contains(u"/work/app-fix"_s));
    first->handoffs().remove(u"/work/app-docs"_s);
    EXPECT_TRUE(second->handoffs().handoffs().isEmpty());
    EXPECT_EQ(told, 4);

    // A window made later reads the same records.
    first->handoffs().set(u"/work/app-fix"_s, fix);
    EXPECT_EQ(window()->handoffs().handoffs(), (AgentHandoff::Handoffs{{u"/work/app-fix"_s, fix}}));
}

TEST_F(HandoffStoreTest, ACorruptRecordNeverTakesTheOthersWithIt)
{
    m_defaults.setData(DefaultsKeys::codeHandoffs,
                       R"({"/work/app-fix": {"branch": "fix-login", "base": "main", "title": "Fix the login",
                           "issue": "#12", "remotePath": "acme/app", "pullRequest": 7},
                           "/work/app-bad": {"branch": ["x"], "base": "main", "title": "Bad"}})");
    // Both windows exist before either writes, so the second can't have picked up the first one's
    // change merely by loading later.
    auto first = window();
    auto second = window();
    EXPECT_EQ(first->handoffs().handoffs(), (AgentHandoff::Handoffs{{u"/work/app-fix"_s, fix}}));
    // Each window's change starts from what the other stored.
    first->handoffs().set(u"/work/app-docs"_s, docs);
    second->handoffs().set(u"/work/app-more"_s, docs);
    const AgentHandoff::Handoffs all{{u"/work/app-fix"_s, fix}, {u"/work/app-docs"_s, docs}, {u"/work/app-more"_s, docs}};
    EXPECT_EQ(first->handoffs().handoffs(), all);
    EXPECT_EQ(HandoffStore::decode(m_defaults.dataValue(DefaultsKeys::codeHandoffs).value_or(QByteArray())), all);
}

TEST_F(HandoffStoreTest, BadRecordsAndBranchesGitWouldRefuseLoseOnlyThemselves)
{
    auto workspace = window();
    // Git refuses a branch name that starts with a dash, which a command could read as an option.
    // The store turns the record down with false and keeps nothing of it.
    EXPECT_FALSE(workspace->handoffs().set(u"/work/app-x"_s, {.branch = u"--upload-pack=evil"_s, .base = u"main"_s}));
    EXPECT_TRUE(workspace->handoffs().handoffs().isEmpty());

    // Of the seven records of mixed shape, /a and /g remain: a null issue or request number counts
    // as absent, while a value of the wrong type or a missing title drops the record. A request
    // number of 2.5 drops its record too and isn't rounded.
    const struct {
        const char* name;
        QByteArray stored;
        qsizetype records;
    } cases[] = {
        {"good", R"({"/a": {"branch": "a", "base": "main", "title": "A", "pullRequest": 3}})", 1},
        {"refused branch left out alone",
         R"({"/a": {"branch": "a", "base": "main", "title": "A"}, "/b": {"branch": "-b", "base": "main", "title": "B"}})",
         1},
        {"records of the wrong shape left out alone",
         R"({"/a": {"branch": "a", "base": "main", "title": "A"}, "/b": {"branch": 4}, "/c": "text",
             "/d": {"branch": "d", "base": "main"}, "/e": {"branch": "e", "base": "main", "title": "E", "issue": 5},
             "/f": {"branch": "f", "base": "main", "title": "F", "pullRequest": "7"},
             "/g": {"branch": "g", "base": "main", "title": "G", "issue": null, "pullRequest": null}})",
         2},
        {"fractional request number", R"({"/a": {"branch": "a", "base": "main", "title": "A", "pullRequest": 2.5}})",
         0},
        {"not an object", R"([])", 0},
    };
    for (const auto& each : cases)
        EXPECT_EQ(HandoffStore::decode(each.stored).size(), each.records) << each.name;
}

} // namespace
