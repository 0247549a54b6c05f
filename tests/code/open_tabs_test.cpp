#include "code/workspace/open_tabs.h"

#include "platform/defaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The part on its own, with tabs made by hand: what it tells the workspace,
// which closes documents in their servers, marks files seen and shares the
// selection from these signals alone.
class OpenTabsTest : public testing::Test {
protected:
    OpenFile* add(const QString& path, OpenFile::Kind kind = OpenFile::Kind::kept)
    {
        auto* opened = new OpenFile(CodeDocument{.path = path}, kind);
        m_tabs.add(opened);
        m_tabs.select(opened);
        return opened;
    }

    QTemporaryDir m_folder;
    Defaults m_defaults{m_folder.filePath(u"settings.ini"_s)};
    OpenTabs m_tabs{m_defaults,
                    Drafts(m_folder.filePath(u"drafts"_s)),
                    {.wait = {std::chrono::milliseconds(0)}, .now = [] { return QDateTime(); }},
                    [] { return std::optional(u"/checkout"_s); }};
};

TEST_F(OpenTabsTest, EachChangeTellsOnceAndALeavingTabIsStillListedWhenItSaysSo)
{
    struct Case {
        const char* name;
        // Acts on tabs a, b and c, with b selected.
        std::function<void(OpenTabs&)> act;
        QStringList tabs;
        std::optional<QString> selected;
        QStringList leaving;
        int changed;
        int selectedPathChanged;
        int selections;
        int closed;
    };
    const QList<Case> cases{
        {"closing the selected tab selects the one after it",
         [](OpenTabs& tabs) { tabs.close(tabs.tab(u"b"_s)); },
         {u"a"_s, u"c"_s},
         u"c"_s,
         {u"b"_s},
         1,
         1,
         1,
         0},
        {"closing another tab keeps the selection",
         [](OpenTabs& tabs) { tabs.close(tabs.tab(u"a"_s)); },
         {u"b"_s, u"c"_s},
         u"b"_s,
         {u"a"_s},
         1,
         0,
         0,
         1},
        {"closing the last tab leaves none selected",
         [](OpenTabs& tabs) {
             tabs.close(tabs.tab(u"a"_s));
             tabs.close(tabs.tab(u"c"_s));
             tabs.close(tabs.tab(u"b"_s));
         },
         {},
         std::nullopt,
         {u"a"_s, u"c"_s, u"b"_s},
         3,
         1,
         0,
         3},
        {"a tab not listed is not closed",
         [](OpenTabs& tabs) {
             OpenFile stray(CodeDocument{.path = u"a"_s}, OpenFile::Kind::kept);
             tabs.close(&stray);
         },
         {u"a"_s, u"b"_s, u"c"_s},
         u"b"_s,
         {},
         0,
         0,
         0,
         0},
        {"a preview takes the place of an unedited preview",
         [](OpenTabs& tabs) {
             auto* preview = new OpenFile(CodeDocument{.path = u"d"_s}, OpenFile::Kind::preview);
             tabs.add(preview);
             tabs.select(preview);
         },
         {u"a"_s, u"d"_s, u"c"_s},
         u"d"_s,
         {u"b"_s},
         1,
         1,
         1,
         0},
        {"a kept tab goes after the selected one",
         [](OpenTabs& tabs) { tabs.add(new OpenFile(CodeDocument{.path = u"d"_s}, OpenFile::Kind::kept)); },
         {u"a"_s, u"b"_s, u"d"_s, u"c"_s},
         u"b"_s,
         {},
         1,
         0,
         0,
         0},
        {"following a move renames the selection once",
         [](OpenTabs& tabs) { tabs.follow(u"b"_s, u"e"_s); },
         {u"a"_s, u"b"_s, u"c"_s},
         u"e"_s,
         {},
         1,
         1,
         0,
         0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        add(u"a"_s);
        add(u"c"_s);
        m_tabs.select(m_tabs.tab(u"a"_s));
        add(u"b"_s, OpenFile::Kind::preview);

        QSignalSpy changed(&m_tabs, &OpenTabs::changed);
        QSignalSpy selectedPathChanged(&m_tabs, &OpenTabs::selectedPathChanged);
        QSignalSpy selections(&m_tabs, &OpenTabs::selected);
        QSignalSpy closed(&m_tabs, &OpenTabs::closed);
        QStringList leaving;
        const QMetaObject::Connection watch =
            QObject::connect(&m_tabs, &OpenTabs::closing, &m_tabs, [&](OpenFile* tab) {
                EXPECT_TRUE(m_tabs.tabs().contains(tab));
                leaving.append(tab->path());
            });
        each.act(m_tabs);
        QObject::disconnect(watch);

        QStringList paths;
        for (const OpenFile* tab : m_tabs.tabs())
            paths.append(tab->path());
        EXPECT_EQ(paths, each.tabs);
        EXPECT_EQ(m_tabs.selectedPath(), each.selected);
        EXPECT_EQ(leaving, each.leaving);
        EXPECT_EQ(changed.size(), each.changed);
        EXPECT_EQ(selectedPathChanged.size(), each.selectedPathChanged);
        EXPECT_EQ(selections.size(), each.selections);
        EXPECT_EQ(closed.size(), each.closed);
        m_tabs.drop();
    }
}

} // namespace
