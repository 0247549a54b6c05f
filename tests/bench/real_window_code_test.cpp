// The code section in the real window: repositories handed over as folders on
// the command line and by a link of the app, files opened by name, tabs closed
// and brought back with the keys, and the tabs again after a new launch.

#include "real_window.h"

#include "app/tavrin_link.h"
#include "codeview/code_main.h"
#include "codeview/file_tree_list.h"
#include "support/git_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>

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

// A bench window in this process showing the same checkout as the real one:
// its tree's rows, their menus and the main pane stand where the real
// window's do.
class TreeTwin {
public:
    explicit TreeTwin(const QString& checkout)
    {
        m_twin.state().setFolderRequest(QUrl::fromLocalFile(checkout));
        m_twin.root().rootView().refresh();
    }

    // The middle of the row of `path`, once the twin's tree shows it.
    QPoint row(const QString& path)
    {
        FileTreeList* list = shownList(path);
        return list ? list->mapTo(&m_twin.root(), list->lineRect(list->lineOf(path)).center().toPoint()) : QPoint();
    }
    // Where the item `text` of the row menu of `path` stands from the point
    // the menu opens at.
    QPoint menuItem(const QString& path, const QString& text)
    {
        FileTreeList* list = shownList(path);
        if (!list)
            return {};
        std::unique_ptr<QMenu> menu(list->makeMenu(list->lineOf(path)));
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return menu->actionGeometry(action).center();
        return {};
    }
    QPoint mainPane() { return m_twin.centre(m_twin.root().findChild<CodeMain*>()); }

private:
    FileTreeList* shownList(const QString& path)
    {
        FileTreeList* list = nullptr;
        waitUntil([&] {
            list = m_twin.root().findChild<FileTreeList*>();
            return list && list->lineOf(path) >= 0;
        });
        return list && list->lineOf(path) >= 0 ? list : nullptr;
    }

    TwinWindow m_twin;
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

    // A new file shows in the tree of changed files: a click opens it, typed
    // into it is saved with Ctrl+S, renamed through the naming row from its
    // menu and moved to the Trash from it, after the question.
    {
        m_git.write(widgets + u"/notes.txt"_s, "first note\n");
        TreeTwin twin(widgets);
        const QPoint row = twin.row(u"notes.txt"_s);
        const QPoint rename = twin.menuItem(u"notes.txt"_s, u"Rename"_s);
        const QPoint trash = twin.menuItem(u"notes.txt"_s, u"Move to Trash"_s);
        ASSERT_FALSE(row.isNull() || rename.isNull() || trash.isNull()) << "the twin's tree has no row for the file";
        click(row);
        ASSERT_TRUE(tabsSettle(widgets, {u"src/gear.c"_s, u"README.md"_s, u"notes.txt"_s}));
        click(twin.mainPane());
        key(u"ctrl+Home"_s);
        ASSERT_TRUE(xdotool({u"type"_s, u"--window"_s, m_window, u"eggs "_s}));
        key(u"ctrl+s"_s);
        const QString notes = widgets + u"/notes.txt"_s;
        EXPECT_TRUE(waitUntil([&] { return contents(notes) == "eggs first note\n"; })) << contents(notes).constData();

        const auto fromMenu = [&](const QPoint& item) {
            const QImage before = stillScreen();
            ASSERT_TRUE(xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(row.x()),
                                 QString::number(row.y()), u"click"_s, u"3"_s}));
            ASSERT_TRUE(waitUntil([&] { return screen() != before; })) << "the row's menu did not open";
            stillScreen();
            click(row + item);
        };
        fromMenu(rename);
        ASSERT_TRUE(xdotool({u"type"_s, u"--window"_s, m_window, u"jottings"_s}));
        key(u"Return"_s);
        const QString jottings = widgets + u"/jottings.txt"_s;
        ASSERT_TRUE(waitUntil([&] { return contents(jottings) == "eggs first note\n"; }))
            << "the file was not renamed";
        EXPECT_FALSE(QFile::exists(notes));
        ASSERT_TRUE(tabsSettle(widgets, {u"src/gear.c"_s, u"README.md"_s, u"jottings.txt"_s}));

        ASSERT_EQ(twin.row(u"jottings.txt"_s), row);
        const QStringList windows = shownWindows();
        fromMenu(trash);
        ASSERT_TRUE(waitUntil([&] { return shownWindows().size() > windows.size(); })) << "nothing asked first";
        stillScreen();
        // Return takes the question's default answer, "Move to Trash".
        ASSERT_TRUE(xdotool({u"key"_s, u"Return"_s}));
        EXPECT_TRUE(waitUntil([&] { return !QFile::exists(jottings); })) << "the file is still there";
        EXPECT_EQ(contents(home.path(u"data/Trash/files/jottings.txt"_s)), "eggs first note\n");
        ASSERT_TRUE(tabsSettle(widgets, {u"src/gear.c"_s, u"README.md"_s}));
    }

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

TEST_F(RealWindowCode, TheTerminalKeyOpensAShellInTheCheckoutThatRunsWhatIsTyped)
{
    const QString gears = makeRepository(u"gears"_s);
    relaunch({gears});
    awaitBenchWindow();
    ASSERT_TRUE(waitUntil([&] { return !linkID(gears).isEmpty(); }));
    stillScreen();
    // Ctrl+` shows the terminals; the first shell opens with the keyboard.
    key(u"ctrl+grave"_s);
    ASSERT_TRUE(settles(u"codeShowsTerminal"_s, u"true"_s));
    stillScreen();
    const QString answer = home.path(u"typed.txt"_s);
    // xdotool types a letter the keyboard map lacks by mapping a spare key to
    // it first; the delay gives the app the new map before the key comes.
    ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"60"_s, u"--window"_s, m_window, u"echo grüße $PWD > "_s + answer}));
    key(u"Return"_s);
    const auto typed = [&] {
        QFile file(answer);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(waitUntil([&] { return typed() == u"grüße "_s + gears + u"\n"_s; })) << typed().toStdString();
}
