// The code section in the real window: repositories handed over as folders on
// the command line and by a link of the app, files opened by name, tabs closed
// and brought back with the keys, and the tabs again after a new launch.

#include "real_window.h"

#include "app/tavrin_link.h"
#include "support/git_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

class RealWindowCode : public RealWindow {
protected:
    // A repository in the home's "src" folder whose "origin" is acme/<name>.
    QString makeRepository(const QString& name)
    {
        const QString folder = home.path(u"src/"_s + name);
        m_git.init(folder);
        m_git.write(folder + u"/README.md"_s, "# " + name.toUtf8() + "\n");
        m_git.write(folder + u"/src/gear.c"_s, "int gear;\n");
        m_git.commit(folder, u"first"_s);
        m_git.git(folder, {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/acme/"_s + name + u".git"_s});
        return folder;
    }

    // The id of the link to the repository at `folder`, as the settings hold
    // the links; empty while it is not linked.
    QString linkID(const QString& folder) const
    {
        const QByteArray stored =
            QSettings(settingsPath(), QSettings::IniFormat).value(u"codeRepos"_s).toByteArray();
        for (const QJsonValue& link : QJsonDocument::fromJson(stored).array())
            if (link[u"path"_s].toString() == folder)
                return link[u"id"_s].toString();
        return {};
    }

    // The tabs stored for the checkout at `folder`.
    QStringList tabs(const QString& folder) const
    {
        const QByteArray stored = QSettings(settingsPath(), QSettings::IniFormat).value(u"codeTabs"_s).toByteArray();
        QStringList paths;
        for (const QJsonValue& path : QJsonDocument::fromJson(stored).object()[folder][u"paths"_s].toArray())
            paths.append(path.toString());
        return paths;
    }
    bool tabsSettle(const QString& folder, const QStringList& paths) const
    {
        return waitUntil([&] { return tabs(folder) == paths; });
    }

    void key(const QString& keys) const
    {
        ASSERT_TRUE(xdotool({u"windowfocus"_s, u"--sync"_s, m_window}));
        ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, keys}));
    }

    void awaitBenchWindow()
    {
        m_window = awaitWindow(u"Tavrin( \\([0-9]+\\))?"_s);
        ASSERT_FALSE(m_window.isEmpty()) << m_app->readAllStandardError().constData();
        ASSERT_TRUE(xdotool({u"windowmove"_s, m_window, u"0"_s, u"0"_s}));
        ASSERT_TRUE(xdotool(
            {u"windowsize"_s, m_window, QString::number(windowSize.width()), QString::number(windowSize.height())}));
    }

    GitFixture m_git;
};

} // namespace

TEST_F(RealWindowCode, RepositoriesOpenByFolderAndByLinkAndTheirTabsComeBack)
{
    const QString gears = makeRepository(u"gears"_s);
    const QString widgets = makeRepository(u"widgets"_s);

    // Two folders handed on the command line are both linked; the last shows.
    relaunch({gears, widgets});
    awaitBenchWindow();
    ASSERT_TRUE(waitUntil([&] { return !linkID(gears).isEmpty() && !linkID(widgets).isEmpty(); }));
    ASSERT_TRUE(settles(u"codeRepo"_s, linkID(widgets)));

    // Files open by their names; Ctrl+W closes the tab in front, not the
    // window, and Shift+Ctrl+T brings it back.
    typeIntoWhatOpens(u"ctrl+shift+o"_s, u"gear"_s);
    ASSERT_TRUE(tabsSettle(widgets, {u"src/gear.c"_s}));
    typeIntoWhatOpens(u"ctrl+shift+o"_s, u"readme"_s);
    ASSERT_TRUE(tabsSettle(widgets, {u"src/gear.c"_s, u"README.md"_s}));
    key(u"ctrl+w"_s);
    ASSERT_TRUE(tabsSettle(widgets, {u"src/gear.c"_s}));
    EXPECT_FALSE(shownWindow(u"Tavrin"_s).isEmpty()) << "Ctrl+W closed the window";
    key(u"ctrl+shift+t"_s);
    ASSERT_TRUE(tabsSettle(widgets, {u"src/gear.c"_s, u"README.md"_s}));
    // Typing into a tab and saving it with Ctrl+S, renaming a file through
    // the naming row and moving one to the Trash join here once the main
    // pane and the sidebar show files.

    // At the next launch the window is back in the code section with its
    // tabs: Ctrl+W closes the one in front again.
    relaunch({});
    awaitBenchWindow();
    ASSERT_TRUE(waitUntil([&] { return setting(u"codeRepo"_s) == linkID(widgets); }));
    // The first scan restores the tabs; a key pressed before that closes the
    // window, so the screen settles first.
    stillScreen();
    ASSERT_TRUE(tabsSettle(widgets, {u"src/gear.c"_s, u"README.md"_s}));
    key(u"ctrl+w"_s);
    EXPECT_TRUE(tabsSettle(widgets, {u"src/gear.c"_s})) << "the tabs did not come back";
    EXPECT_FALSE(shownWindow(u"Tavrin"_s).isEmpty());

    // A link of the app to the other repository asks first; "Open" opens it.
    TwinWindow twin;
    twin.state().openLink(TavrinLink::code(u"acme/gears"_s));
    QWidget* open = twin.root().findChild<QWidget*>(u"confirmCodeLink"_s);
    ASSERT_TRUE(open);
    const QPoint confirm = twin.centre(open);
    const QImage before = stillScreen();
    QProcess second;
    second.setProcessEnvironment(xEnvironment());
    second.start(QStringLiteral(TAVRIN_EXECUTABLE), {u"tavrin://code/acme/gears"_s});
    ASSERT_TRUE(second.waitForFinished(30'000));
    ASSERT_TRUE(waitUntil([&] { return screen() != before; })) << "the link asked nothing";
    stillScreen();
    EXPECT_EQ(setting(u"codeRepo"_s), linkID(widgets)) << "the link opened before it was confirmed";
    click(confirm);
    EXPECT_TRUE(settles(u"codeRepo"_s, linkID(gears)));
}
