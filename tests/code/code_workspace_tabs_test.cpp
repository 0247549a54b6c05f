#include "workspace_fixture.h"

#include "platform/defaults_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

class TabsTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s, u"x"_s, u"y"_s})
            write(name, "text of " + name.toUtf8() + "\n");
        m_git.commit(u"repo"_s, u"files"_s);
    }

    static QStringList paths(const CodeWorkspace& workspace)
    {
        QStringList result;
        for (const OpenFile* tab : workspace.openTabs().tabs())
            result.append(tab->path());
        return result;
    }

    void storeEntry(const QJsonObject& entry)
    {
        m_defaults.setData(DefaultsKeys::codeTabs,
                           QJsonDocument(QJsonObject{{checkout(), entry}}).toJson(QJsonDocument::Compact));
    }

    QJsonObject storedEntry() const
    {
        return QJsonDocument::fromJson(m_defaults.dataValue(DefaultsKeys::codeTabs).value_or(QByteArray()))
            .object()
            .value(checkout())
            .toObject();
    }

    void saveDraft(const QString& path)
    {
        Drafts(m_drafts.path()).save({path, u"text of "_s + path + u'\n', u"draft\n"_s, m_now}, checkout());
    }
};

TEST_F(TabsTest, TabsComeBackAsTheyWereStoredWithTheDraftedOnesAfterThem)
{
    storeEntry({{u"paths"_s, QJsonArray{u"a"_s, u"gone"_s, u"c"_s, u"b"_s}},
                {u"previews"_s, QJsonArray{u"c"_s, u"b"_s}},
                {u"active"_s, u"a"_s}});
    saveDraft(u"y"_s);
    saveDraft(u"x"_s);
    saveDraft(u"b"_s);

    const auto workspace = openWorkspace();

    // "c" was a preview that "b" would replace, but "b" has a draft and comes
    // back kept.
    EXPECT_EQ(paths(*workspace), (QStringList{u"a"_s, u"c"_s, u"b"_s, u"x"_s, u"y"_s}));
    EXPECT_TRUE(workspace->openTabs().tab(u"c"_s)->isPreview());
    EXPECT_FALSE(workspace->openTabs().tab(u"b"_s)->isPreview());
    EXPECT_TRUE(workspace->openTabs().tab(u"x"_s)->document().isDirty);
    EXPECT_EQ(workspace->openTabs().selectedPath(), u"a"_s);
    EXPECT_EQ(storedEntry().value(u"paths"_s).toArray(), (QJsonArray{u"a"_s, u"c"_s, u"b"_s, u"x"_s, u"y"_s}));
}

TEST_F(TabsTest, WithNothingStoredTheFirstChangedFileOpensAsAPreview)
{
    struct Case {
        const char* name;
        QJsonValue stored;
        bool changed;
        QStringList expected;
    };
    const QList<Case> cases{
        {"nothing stored, clean tree", QJsonValue(), false, {}},
        {"nothing stored, a change", QJsonValue(), true, {u"b"_s}},
        {"paths of the wrong type", QJsonObject{{u"paths"_s, QJsonArray{1, 2}}}, true, {u"b"_s}},
        {"stored entry is no object", u"a"_s, true, {u"b"_s}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        m_defaults.remove(DefaultsKeys::codeTabs);
        if (!each.stored.isUndefined() && !each.stored.isNull())
            m_defaults.setData(DefaultsKeys::codeTabs,
                               QJsonDocument(QJsonObject{{checkout(), each.stored}}).toJson(QJsonDocument::Compact));
        write(u"b"_s, each.changed ? "changed\n" : "text of b\n");

        const auto workspace = openWorkspace();

        EXPECT_EQ(paths(*workspace), each.expected);
        for (const OpenFile* tab : workspace->openTabs().tabs())
            EXPECT_TRUE(tab->isPreview());
    }
}

TEST_F(TabsTest, ClosingMovesTheSelectionAndStoresTheTabs)
{
    struct Case {
        const char* name;
        QString selected;
        QString closed;
        QStringList left;
        std::optional<QString> selectedAfter;
    };
    const QList<Case> cases{
        {"selected middle tab", u"b"_s, u"b"_s, {u"a"_s, u"c"_s}, u"c"_s},
        {"selected last tab", u"c"_s, u"c"_s, {u"a"_s, u"b"_s}, u"b"_s},
        {"unselected tab", u"a"_s, u"c"_s, {u"a"_s, u"b"_s}, u"a"_s},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        m_defaults.remove(DefaultsKeys::codeTabs);
        const auto workspace = openWorkspace();
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s})
            openTab(*workspace, name);
        workspace->openTabs().select(workspace->openTabs().tab(each.selected));

        workspace->openTabs().close(workspace->openTabs().tab(each.closed));

        EXPECT_EQ(paths(*workspace), each.left);
        EXPECT_EQ(workspace->openTabs().selectedPath(), each.selectedAfter);
        EXPECT_EQ(storedEntry().value(u"active"_s).toString(), each.selectedAfter.value_or(QString()));
        EXPECT_EQ(workspace->openTabs().closedPaths(), QStringList{each.closed});
    }

    m_defaults.remove(DefaultsKeys::codeTabs);
    const auto workspace = openWorkspace();
    workspace->openTabs().close(openTab(*workspace, u"a"_s));
    EXPECT_FALSE(workspace->openTabs().selectedPath().has_value());
    EXPECT_EQ(storedEntry(),
              (QJsonObject{{u"paths"_s, QJsonArray{}}, {u"previews"_s, QJsonArray{}}, {u"active"_s, QString()}}));
}

TEST_F(TabsTest, RecentlyClosedTabsReopenNewestFirstSkippingFilesThatWent)
{
    write(u"untracked"_s, "new\n");
    const auto workspace = openWorkspace();
    for (const QString& name : {u"a"_s, u"b"_s, u"a"_s, u"untracked"_s})
        workspace->openTabs().close(openTab(*workspace, name));
    EXPECT_EQ(workspace->openTabs().closedPaths(), (QStringList{u"b"_s, u"a"_s, u"untracked"_s}));

    QFile::remove(file(u"untracked"_s));
    rescanNow(*workspace);
    workspace->reopenClosedTab();

    EXPECT_EQ(paths(*workspace), QStringList{u"a"_s});
    EXPECT_FALSE(workspace->openTabs().tab(u"a"_s)->isPreview());
    EXPECT_EQ(workspace->openTabs().closedPaths(), QStringList{u"b"_s});
}

TEST_F(TabsTest, AtMostThirtyClosedTabsAreRemembered)
{
    for (int index = 0; index < 31; ++index)
        write(u"many/%1"_s.arg(index), "x\n");
    const auto workspace = openWorkspace();
    for (int index = 0; index < 31; ++index)
        workspace->openTabs().close(openTab(*workspace, u"many/%1"_s.arg(index)));

    EXPECT_EQ(workspace->openTabs().closedPaths().size(), 30);
    EXPECT_EQ(workspace->openTabs().closedPaths().first(), u"many/1"_s);
}

} // namespace
