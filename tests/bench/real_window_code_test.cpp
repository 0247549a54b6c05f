// The code section in the real window: repositories handed over as folders on
// the command line and by a link of the app, files opened by name, tabs closed
// and brought back with the keys, the tabs again after a new launch, and a
// task handed from its modal to a stub agent.

#include "real_window.h"

#include "app/tavrin_link.h"
#include "bench/bench_code_section.h"
#include "bench/modal_layer.h"
#include "bench/section_area.h"
#include "code/workspace/code_workspace.h"
#include "codeview/code_location_picker.h"
#include "codeview/code_main.h"
#include "codeview/code_sidebar.h"
#include "codeview/deletable_row.h"
#include "codeview/delete_dialog.h"
#include "codeview/file_tree_list.h"
#include "codeview/git_commit_box.h"
#include "codeview/git_panel.h"
#include "codeview/location_button.h"
#include "codeview/log_panel.h"
#include "codeview/log_row.h"
#include "codeview/sidebar_tab.h"
#include "codeview/sidebar_tabs.h"
#include "editor/search/search_panel.h"
#include "editor/search/search_results_list.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "agents/headless_sessions_fixture.h"
#include "agents/stub_program.h"
#include "support/git_fixture.h"
#include "ui/command_keys.h"
#include "ui/styled_label.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>

#include <algorithm>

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

    // Clicks `point` with the mouse button `button` and waits for what the
    // click shows: the screen changes, then comes to rest.
    void clickAndSettle(const QPoint& point, const QString& button = u"1"_s) const
    {
        const QImage before = stillScreen();
        ASSERT_TRUE(xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(point.x()),
                             QString::number(point.y()), u"click"_s, button}));
        ASSERT_TRUE(waitUntil([&] { return screen() != before; })) << "the click showed nothing";
        stillScreen();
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
// its sidebar's rows and panels, their menus, the main pane, the location
// picker's menu and the delete dialog stand where the real window's do once
// the twin reads the same git state.
class CodeTwin {
public:
    explicit CodeTwin(const QString& checkout)
    {
        m_twin.state().codeRequests().setFolderRequest(QUrl::fromLocalFile(checkout));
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
        return itemIn(*menu, text);
    }
    QPoint mainPane() { return m_twin.centre(m_twin.root().findChild<CodeMain*>()); }

    // Shows the sidebar's panel of `mode`, as a click on its tab does.
    void showPanel(CodeWorkspace::SidebarMode mode) { workspace().setSidebarMode(mode); }
    // The sidebar's tab of `mode`.
    QPoint sidebarTab(CodeWorkspace::SidebarMode mode)
    {
        CodeSidebar* sidebar = m_twin.root().findChild<CodeSidebar*>();
        settle();
        return sidebar ? m_twin.centre(sidebar->tabs().tabs()[qsizetype(mode)]) : QPoint();
    }
    // The icon action `help` of the git panel's row of `path` in `section`,
    // once the panel lists it there.
    QPoint gitAction(GitPanelTexts::Section section, const QString& path, const QString& help)
    {
        GitPanel* panel = m_twin.root().findChild<GitPanel*>();
        if (!panel)
            return {};
        GitChangeList& list = panel->changeList();
        if (!waitUntil([&] { return list.lineOf(section, path) >= 0; }))
            return {};
        settle();
        const qsizetype line = list.lineOf(section, path);
        const QList<GitChangeList::Action> actions = panel->actionsOf(list.lines()[line]);
        for (qsizetype index = 0; index < actions.size(); ++index)
            if (actions[index].help == help)
                return list.mapTo(&m_twin.root(), list.actionRect(line, index).center().toPoint());
        return {};
    }
    QPoint commitField()
    {
        GitPanel* panel = m_twin.root().findChild<GitPanel*>();
        settle();
        return panel ? m_twin.centre(&panel->commitBox().field()) : QPoint();
    }
    // The log panel's first row once the log is read; none while it is empty.
    LogRow* firstLogRow()
    {
        LogPanel* log = m_twin.root().findChild<LogPanel*>();
        if (!log || !waitUntil([&] { return !log->rows().isEmpty(); }))
            return nullptr;
        settle();
        return log->rows().first();
    }

    // Where the picker's branch button stands, once it names the branch
    // `current` and the branches are read.
    QRect branchButton(const QString& current)
    {
        LocationButton* button = branchMenuButton(current);
        return button ? place(button) : QRect();
    }
    // Where the item `text` of the branch menu on `current` stands, the menu
    // opened under its button.
    QPoint branchMenuItem(const QString& current, const QString& text)
    {
        LocationButton* button = branchMenuButton(current);
        if (!button)
            return {};
        std::unique_ptr<QMenu> menu(m_twin.root().rootView().locationPicker()->branchMenu(nullptr));
        const QPoint item = itemIn(*menu, text);
        return item.isNull() ? item : button->mapTo(&m_twin.root(), QPoint(0, button->height())) + item;
    }
    // The delete-branch dialog, opened in the twin, once it lists `branch`.
    DeleteDialog* deleteBranchDialog(const QString& branch)
    {
        m_twin.state().branchModals().setDeletingBranches(true);
        DeleteDialog* dialog = nullptr;
        waitUntil([&] {
            m_twin.root().rootView().refresh();
            dialog = qobject_cast<DeleteDialog*>(
                m_twin.root().rootView().modalLayer()->modal(ModalSlots::Slot::deleteBranches));
            return dialog && std::ranges::any_of(dialog->rows(), [&](const DeletableRow* row) {
                       return row->row().key == branch && row->isVisible();
                   });
        });
        settle();
        return dialog;
    }
    QPoint centre(QWidget* widget) { return m_twin.centre(widget); }

    // The sidebar's search query field, its results, its tab of `mode`, the
    // git panel's list of changes and its commit field.
    QWidget* queryField() { return &sidebar().searchPanel().queryField(); }
    QWidget* results() { return &sidebar().searchPanel().results(); }
    QWidget* tab(CodeWorkspace::SidebarMode mode) { return sidebar().tabs().tabs()[qsizetype(mode)]; }
    QWidget* changeList() { return &sidebar().gitPanel().changeList(); }
    QWidget* commitMessage() { return &sidebar().gitPanel().commitBox().field(); }
    // Whether the git panel lists `path` among its changes, once git's state
    // is read.
    bool listsChange(const QString& path)
    {
        GitChangeList& list = sidebar().gitPanel().changeList();
        return waitUntil([&] { return list.lineOf(GitPanelTexts::Section::changes, path) >= 0; });
    }

    // The key, Tab or Shift+Tab, and how often it must be pressed to take the
    // keyboard from `from` to `to`, stepping as the window's Tab does over
    // what shows and takes it; the shorter way round.
    std::pair<QString, int> tabs(QWidget* from, QWidget* to)
    {
        settle();
        const auto count = [&](QWidget* (QWidget::*step)() const) {
            int presses = 0;
            for (QWidget* at = (from->*step)(); at != from; at = (at->*step)()) {
                if (at->window() != from->window() || !at->isVisibleTo(at->window()) || !at->isEnabled() ||
                    (at->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || at->focusProxy())
                    continue;
                ++presses;
                if (at == to)
                    return presses;
            }
            return -1;
        };
        const int forward = count(&QWidget::nextInFocusChain);
        const int backward = count(&QWidget::previousInFocusChain);
        return backward > 0 && backward < forward ? std::pair{u"shift+Tab"_s, backward} : std::pair{u"Tab"_s, forward};
    }
    // Where `widget` stands, and how the twin paints that part of it.
    QRect place(QWidget* widget) { return {widget->mapTo(&m_twin.root(), QPoint(0, 0)), widget->size()}; }
    QImage paint(const QRect& place)
    {
        return m_twin.root().grab(place).toImage().convertToFormat(QImage::Format_RGB32);
    }

private:
    CodeWorkspace& workspace() { return m_twin.root().rootView().sectionArea()->code().workspace(); }
    CodeSidebar& sidebar() { return *m_twin.root().findChild<CodeSidebar*>(); }

    FileTreeList* shownList(const QString& path)
    {
        FileTreeList* list = nullptr;
        waitUntil([&] {
            list = m_twin.root().findChild<FileTreeList*>();
            return list && list->lineOf(path) >= 0;
        });
        return list && list->lineOf(path) >= 0 ? list : nullptr;
    }

    LocationButton* branchMenuButton(const QString& current)
    {
        RootView& view = m_twin.root().rootView();
        const bool listed = waitUntil([&] {
            view.refresh();
            return view.locationPicker() && view.locationPicker()->branchButton()->title() == current &&
                   workspace().branchWork().branches().local.contains(current);
        });
        settle();
        return listed ? view.locationPicker()->branchButton() : nullptr;
    }

    // Lets the twin lay out and paint what it was just given, as the real
    // window does in its own time: until two looks in a row agree.
    void settle()
    {
        QImage last;
        waitUntil([&] {
            QImage now = m_twin.root().grab().toImage();
            return std::exchange(last, now) == now;
        });
    }

    static QPoint itemIn(QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions())
            if (action->text() == text)
                return menu.actionGeometry(action).center();
        return {};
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
        CodeTwin twin(widgets);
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
            clickAndSettle(row, u"3"_s);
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
    // The shell marks each prompt it shows, so keys go to it only once it
    // reads them: a shell still starting may drop what is typed ahead.
    const QString prompted = home.path(u"prompted"_s);
    m_launchEnvironment.insert(u"PROMPT_COMMAND"_s, u"touch '"_s + prompted + u"'"_s);
    // The keyboard map's second group, German, has the typed word's letters
    // on keys of their own. Under a map that lacks them, xdotool maps a spare
    // key to each just before pressing it, and the app may read the press
    // before the new map and lose the letter.
    ASSERT_TRUE(output(u"setxkbmap"_s, {u"-layout"_s, u"us,de"_s}, xEnvironment())) << "setxkbmap failed";
    relaunch({gears});
    awaitBenchWindow();
    ASSERT_TRUE(waitUntil([&] { return !linkID(gears).isEmpty(); }));
    stillScreen();
    // Ctrl+` shows the terminals; the first shell opens with the keyboard.
    key(u"ctrl+grave"_s);
    ASSERT_TRUE(settles(u"codeShowsTerminal"_s, u"true"_s));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(prompted); })) << "the shell never showed its prompt";
    stillScreen();
    const QString answer = home.path(u"typed.txt"_s);
    ASSERT_TRUE(xdotool({u"type"_s, u"--window"_s, m_window, u"echo grüße $PWD > "_s + answer}));
    key(u"Return"_s);
    const auto typed = [&] {
        QFile file(answer);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(waitUntil([&] { return typed() == u"grüße "_s + gears + u"\n"_s; })) << typed().toStdString();
}

TEST_F(RealWindowCode, HandToAgentInTheTaskModalStartsTheStubAgentInItsNewWorktree)
{
    // acme/widgets, whose "origin" a bare repository on disk answers.
    const QString widgets = makeRepository(u"widgets"_s);
    const QString origin = home.path(u"src/widgets-origin.git"_s);
    m_git.git(widgets, {u"clone"_s, u"--quiet"_s, u"--bare"_s, widgets, origin});
    m_git.git(widgets, {u"config"_s, u"url."_s + origin + u".insteadOf"_s, u"https://github.com/acme/widgets.git"_s});
    // A stub claude that the login shell finds first: it names the branch when
    // asked, chattily, and as the agent records its arguments and folder, then
    // works on.
    StubPrograms stubs;
    stubs.putFirstInLoginShell(home.root());
    stubs.addAgent(u"claude"_s, "if [ \"$1\" = -p ]; then echo Sure:; echo '`tile-glazing`'; exit 0; fi\n"
                                "exec tail -f /dev/null\n");
    m_launchEnvironment.insert(u"STUB_DIR"_s, stubs.root());

    // The store gets a project on acme/widgets with a task while the app is
    // away; the twin holds the same, to find the button where the real window
    // shows it.
    ASSERT_NO_FATAL_FAILURE(launch());
    m_app->terminate();
    ASSERT_TRUE(m_app->waitForFinished(30'000));
    const auto addTask = [](ModelContext& context) {
        Project* project = context.insert(ModelObject::make<Project>(
            u"Widgets"_s, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        auto remote = ModelObject::make<RemoteSource>(u"acme"_s, u"widgets"_s, u"R_1"_s, Provider::github);
        remote->setCachedDefaultBranch(u"main"_s);
        remote->setProject(project);
        auto task = ModelObject::make<ProjectTask>(u"Glaze the tiles"_s, u"Two coats."_s, TaskColumn::todo,
                                                   Priority::medium, NextKind::doIt, std::nullopt,
                                                   QDateTime::currentDateTimeUtc(), 1.0);
        task->setProject(project);
        return task->id();
    };
    QUuid taskID;
    {
        auto stored = ModelContext::open({
            StoreConfiguration{QString(), dataFolder() + u"/default.store"_s, benchSchema()},
            StoreConfiguration{u"tavrin"_s, QString(), cacheSchema()},
        });
        ASSERT_TRUE(stored);
        taskID = addTask(**stored);
        ASSERT_TRUE((*stored)->save());
    }
    TwinWindow twin;
    twin.state().modals().setTaskModalID(addTask(twin.context()));
    twin.root().rootView().refresh();
    QCoreApplication::processEvents();
    QWidget* hand = twin.root().findChild<QWidget*>(u"handToAgent"_s);
    ASSERT_NE(hand, nullptr);
    const QPoint handPoint = twin.centre(hand);

    relaunch({widgets});
    awaitBenchWindow();
    ASSERT_TRUE(waitUntil([&] { return !linkID(widgets).isEmpty(); }));
    // The task's link opens its modal in the running app.
    const QImage board = stillScreen();
    QProcess link;
    link.setProcessEnvironment(xEnvironment());
    link.start(QStringLiteral(TAVRIN_EXECUTABLE), {TavrinLink::task(taskID).url().toString()});
    ASSERT_TRUE(link.waitForFinished(30'000));
    ASSERT_TRUE(waitUntil([&] { return screen() != board; })) << "the task modal never opened";
    stillScreen();
    click(handPoint);

    const QString tree = home.path(u"src/widgets-tile-glazing"_s);
    // The naming ran the stub too, elsewhere; the agent runs in the worktree.
    ASSERT_TRUE(waitUntil([&] {
        return QDir(stubs.recorded(u"folder"_s).trimmed()).canonicalPath() == QDir(tree).canonicalPath();
    })) << "the agent never started in the worktree: " << stubs.recorded(u"folder"_s).toStdString();
    EXPECT_EQ(m_git.git(tree, {u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}), u"tile-glazing"_s);
    const QStringList arguments = StubPrograms::recordedArguments(stubs.root() + u"/arguments"_s);
    ASSERT_FALSE(arguments.isEmpty());
    EXPECT_TRUE(arguments.first().startsWith(u"Please work on the task \u201CGlaze the tiles\u201D. Notes: Two coats. You're on the "
                                u"branch tile-glazing"_s))
        << arguments.first().toStdString();
    EXPECT_EQ(store(u"select branchName from ProjectTask where title = 'Glaze the tiles'"_s).value_or("").trimmed(),
              "tile-glazing");
}

TEST_F(RealWindowCode, TheAgentPanesChatSendsAMessageAndTheCommandItAsksForIsAllowedWithReturn)
{
    const QString tiles = makeRepository(u"tiles"_s);
    // A stub claude that the login shell finds first: it replays a recorded
    // turn that asks to run a command, and after the answer finishes it.
    StubPrograms stubs;
    stubs.putFirstInLoginShell(home.root());
    stubs.addAgent(u"claude"_s, headless_fixture::replayingAgent);
    const auto replay = [&](int n, const QByteArray& lines) {
        QFile file(stubs.root() + u"/reply"_s + QString::number(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    };
    replay(1, headless_fixture::initLine +
                  R"({"type":"assistant","message":{"content":[{"type":"text","text":"Let me build it."},{"type":"tool_use","id":"toolu_1","name":"Bash","input":{"command":"make tiles"}}]}})"
                  "\n"
                  R"({"type":"control_request","request_id":"req-1","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":{"command":"make tiles"}}})"
                  "\n");
    replay(2, R"({"type":"assistant","message":{"content":[{"type":"text","text":"The tiles are built."}]}})"
              "\n"
              R"({"type":"result","subtype":"success","is_error":false,"result":"The tiles are built."})"
              "\n");
    m_launchEnvironment.insert(u"STUB_DIR"_s, stubs.root());
    // The shell marks each prompt it shows, so the test knows when it reads
    // keys.
    const QString prompted = home.path(u"prompted"_s);
    m_launchEnvironment.insert(u"PROMPT_COMMAND"_s, u"touch '"_s + prompted + u"'"_s);
    // The agent pane shows, as a chat.
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(u"claudePane.chat"_s, true);
        settings.setValue(u"codeShowsClaude"_s, true);
    }
    relaunch({tiles});
    awaitBenchWindow();
    ASSERT_TRUE(waitUntil([&] { return !linkID(tiles).isEmpty(); }));
    stillScreen();
    // The composer stands at the foot of the pane, above the panel bar.
    click(QPoint(windowSize.width() - 240, windowSize.height() - 29 - 22));
    ASSERT_TRUE(xdotool({u"type"_s, u"--window"_s, m_window, u"Build the tiles"_s}));
    key(u"Return"_s);
    ASSERT_TRUE(waitUntil([&] { return stubs.recorded(u"stdin"_s).contains(u"Build the tiles"_s); }))
        << "the message never reached the agent";
    // The card of the command took the composer's place, and the keyboard.
    stillScreen();
    // A terminal takes the keyboard meanwhile; the agent pane hidden and
    // shown again with the app's key gives it back to the card, so Return
    // answers the card rather than the shell.
    key(u"ctrl+grave"_s);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(prompted); })) << "the shell never showed its prompt";
    key(u"ctrl+shift+j"_s);
    ASSERT_TRUE(settles(u"codeShowsClaude"_s, u"false"_s));
    key(u"ctrl+shift+j"_s);
    ASSERT_TRUE(settles(u"codeShowsClaude"_s, u"true"_s));
    const QImage asked = stillScreen();
    key(u"Return"_s);
    ASSERT_TRUE(waitUntil([&] {
        return stubs.recorded(u"stdin"_s).contains(u"\"request_id\":\"req-1\",\"response\":{\"behavior\":\"allow\""_s);
    })) << stubs.recorded(u"stdin"_s).toStdString();
    // The answer's rows and the composer come back.
    EXPECT_NE(stillScreen(), asked);
}

TEST_F(RealWindowCode, TheGitPanelCommitsTheLogShowsItAndTheBranchMenuSwitchesAndDeletes)
{
    const QString gears = makeRepository(u"gears"_s);
    // The app's git commits as the repository's own user.
    m_git.git(gears, {u"config"_s, u"user.name"_s, u"Ada Gear"_s});
    m_git.git(gears, {u"config"_s, u"user.email"_s, u"ada@example.com"_s});
    // A branch to switch to and one merged into it, both at "first".
    m_git.git(gears, {u"branch"_s, u"topic"_s});
    m_git.git(gears, {u"branch"_s, u"spent"_s});
    m_git.write(gears + u"/src/wheel.c"_s, "int spokes;\n");
    m_git.commit(gears, u"wheel"_s);
    m_git.write(gears + u"/README.md"_s, "# gears\n\nTwelve teeth.\n");
    const auto git = [&](const QStringList& arguments) { return m_git.git(gears, arguments); };

    relaunch({gears});
    awaitBenchWindow();
    ASSERT_TRUE(waitUntil([&] { return !linkID(gears).isEmpty(); }));

    // The git tab stages the changed file from its row; the message typed into
    // the commit box is committed with Ctrl+Return.
    const QString message = u"Count the teeth"_s;
    {
        CodeTwin twin(gears);
        twin.showPanel(CodeWorkspace::SidebarMode::git);
        const QPoint stage = twin.gitAction(GitPanelTexts::Section::changes, u"README.md"_s, u"Stage"_s);
        const QPoint gitTab = twin.sidebarTab(CodeWorkspace::SidebarMode::git);
        const QPoint field = twin.commitField();
        ASSERT_FALSE(gitTab.isNull() || stage.isNull() || field.isNull()) << "the twin's git panel lists no change";
        ASSERT_NO_FATAL_FAILURE(clickAndSettle(gitTab));
        click(stage);
        ASSERT_TRUE(waitUntil([&] { return git({u"diff"_s, u"--cached"_s, u"--name-only"_s}) == u"README.md"_s; }))
            << "the file was not staged";
        // The panel shows it staged before the message goes in.
        stillScreen();
        click(field);
        ASSERT_TRUE(xdotool({u"type"_s, u"--window"_s, m_window, message}));
        key(u"ctrl+Return"_s);
        ASSERT_TRUE(waitUntil([&] { return git({u"log"_s, u"-1"_s, u"--format=%s"_s}) == message; }))
            << "nothing was committed";
        EXPECT_EQ(git({u"show"_s, u"--format="_s, u"--name-only"_s, u"HEAD"_s}), u"README.md"_s);
        EXPECT_EQ(git({u"status"_s, u"--porcelain"_s}), QString());
    }

    // The log tab shows the new commit first: its headline reads as the
    // twin's, pixel for pixel, once the log is read.
    {
        CodeTwin twin(gears);
        twin.showPanel(CodeWorkspace::SidebarMode::log);
        LogRow* first = twin.firstLogRow();
        const QPoint logTab = twin.sidebarTab(CodeWorkspace::SidebarMode::log);
        ASSERT_TRUE(first && !logTab.isNull()) << "the twin's log is empty";
        EXPECT_EQ(first->headline().text(), message);
        const QRect headline = twin.place(&first->headline());
        const QImage shown = twin.paint(headline);
        ASSERT_NO_FATAL_FAILURE(clickAndSettle(logTab));
        EXPECT_TRUE(waitUntil([&] { return screen().copy(headline) == shown; }))
            << "the log's first row is not the commit";
    }

    // The branch menu switches the checkout to another branch.
    {
        CodeTwin twin(gears);
        const QRect button = twin.branchButton(u"main"_s);
        const QPoint topic = twin.branchMenuItem(u"main"_s, u"topic"_s);
        ASSERT_FALSE(button.isNull() || topic.isNull()) << "the twin's branch menu lacks the branch";
        ASSERT_NO_FATAL_FAILURE(clickAndSettle(button.center()));
        click(topic);
        ASSERT_TRUE(waitUntil([&] { return git({u"branch"_s, u"--show-current"_s}) == u"topic"_s; }))
            << "the checkout did not switch";
    }

    // Its Delete Branch… deletes a merged branch picked in the dialog.
    {
        CodeTwin twin(gears);
        const QRect button = twin.branchButton(u"topic"_s);
        const QImage named = twin.paint(button);
        const QPoint remove = twin.branchMenuItem(u"topic"_s, u"Delete Branch\u2026"_s);
        DeleteDialog* dialog = twin.deleteBranchDialog(u"spent"_s);
        ASSERT_TRUE(dialog && !button.isNull() && !remove.isNull()) << "the twin offers no branch to delete";
        const QList<DeletableRow*> rows = dialog->rows();
        const auto row =
            std::ranges::find_if(rows, [](const DeletableRow* each) { return each->row().key == u"spent"_s; });
        const QPoint spent = twin.centre(*row);
        const QPoint confirm = twin.centre(dialog->deleteButton());
        // The switch is over, and the button takes clicks again, once the real
        // picker names the branch as the twin's does.
        ASSERT_TRUE(waitUntil([&] { return screen().copy(button) == named; }))
            << "the picker does not name the new branch";
        ASSERT_NO_FATAL_FAILURE(clickAndSettle(button.center()));
        ASSERT_NO_FATAL_FAILURE(clickAndSettle(remove));
        click(spent);
        click(confirm);
        EXPECT_TRUE(waitUntil([&] { return git({u"branch"_s, u"--list"_s, u"spent"_s}).isEmpty(); }))
            << "the branch is still there";
        EXPECT_EQ(git({u"branch"_s, u"--list"_s, u"--format=%(refname:short)"_s}), u"main\ntopic"_s);
    }
}

// The code section with the keyboard alone: a file opened by its name, a
// word searched for across the files and its match opened from the results,
// the changed file staged from the git panel's list by the stage key, committed
// with Ctrl+Return, and a terminal opened that runs what is typed. Where the
// keyboard must go is counted in Tab presses on a twin reading the same
// checkout.
TEST_F(RealWindowCode, TheCodeSectionWithTheKeyboardAlone)
{
    const QString gears = makeRepository(u"gears"_s);
    m_git.git(gears, {u"config"_s, u"user.name"_s, u"Ada Gear"_s});
    m_git.git(gears, {u"config"_s, u"user.email"_s, u"ada@example.com"_s});
    m_git.write(gears + u"/src/wheel.c"_s, "int spokes;\n");
    m_git.commit(gears, u"wheel"_s);
    m_git.write(gears + u"/README.md"_s, "# gears\n\nTwelve teeth.\n");
    const auto git = [&](const QStringList& arguments) { return m_git.git(gears, arguments); };
    const QString prompted = home.path(u"prompted"_s);
    m_launchEnvironment.insert(u"PROMPT_COMMAND"_s, u"touch '"_s + prompted + u"'"_s);
    relaunch({gears});
    awaitBenchWindow();
    ASSERT_TRUE(waitUntil([&] { return !linkID(gears).isEmpty(); }));
    ASSERT_TRUE(settles(u"codeRepo"_s, linkID(gears)));
    stillScreen();
    const auto press = [&](const QString& keys, int times = 1) {
        for (int each = 0; each < times; ++each)
            ASSERT_NO_FATAL_FAILURE(key(keys));
    };
    const auto type = [&](const QString& text) {
        ASSERT_TRUE(xdotool({u"type"_s, u"--window"_s, m_window, text}));
    };

    // Quick open.
    // The changed file shows first, as a preview, once the checkout is read;
    // only then are its files there to open.
    const auto opened = [&](const QString& path) { return waitUntil([&] { return tabs(gears).contains(path); }); };
    ASSERT_TRUE(opened(u"README.md"_s)) << "the changed file did not show";
    typeIntoWhatOpens(u"ctrl+shift+o"_s, u"gear"_s);
    ASSERT_TRUE(opened(u"src/gear.c"_s)) << "quick open opened nothing";

    // Search across the files; Tab reaches the results, Down the match and
    // Return opens it.
    std::pair<QString, int> toResults;
    {
        CodeTwin twin(gears);
        twin.showPanel(CodeWorkspace::SidebarMode::search);
        toResults = twin.tabs(twin.queryField(), twin.results());
        ASSERT_GT(toResults.second, 0) << "Tab never reaches the results in the twin";
    }
    typeIntoWhatOpens(u"ctrl+shift+f"_s, u"spokes"_s);
    stillScreen();
    press(toResults.first, toResults.second);
    press(u"Down"_s);
    press(u"Return"_s);
    ASSERT_TRUE(opened(u"src/wheel.c"_s)) << "the match did not open";

    // The git tab, from the search field, opens the git panel; in its list
    // the stage key stages the changed file the keyboard is on.
    {
        CodeTwin twin(gears);
        twin.showPanel(CodeWorkspace::SidebarMode::search);
        const auto toGit = twin.tabs(twin.queryField(), twin.tab(CodeWorkspace::SidebarMode::git));
        twin.showPanel(CodeWorkspace::SidebarMode::git);
        const bool listed = twin.listsChange(u"README.md"_s);
        const auto toList = twin.tabs(twin.tab(CodeWorkspace::SidebarMode::git), twin.changeList());
        ASSERT_TRUE(toGit.second > 0 && toList.second > 0 && listed)
            << "the twin's git panel is out of reach: " << toGit.second << " " << toList.second << " " << listed;
        press(u"ctrl+shift+f"_s);
        stillScreen();
        press(toGit.first, toGit.second);
        press(u"space"_s);
        stillScreen();
        press(toList.first, toList.second);
        // The list's first line is the heading of its changes, the file next.
        press(u"Down"_s, 2);
        // As the key guide prints it, in the key names a display sends.
        press(QKeySequence(CommandKeys::keys(CommandKeys::Command::stageFile)[0])
                  .toString(QKeySequence::PortableText)
                  .toLower());
        ASSERT_TRUE(waitUntil([&] { return git({u"diff"_s, u"--cached"_s, u"--name-only"_s}) == u"README.md"_s; }))
            << "the file was not staged";
    }

    // Tab reaches the commit field; Ctrl+Return commits the typed message.
    const QString message = u"Count the teeth"_s;
    {
        CodeTwin twin(gears);
        twin.showPanel(CodeWorkspace::SidebarMode::git);
        // The list and the field show once the twin has read git's state.
        ASSERT_TRUE(waitUntil([&] {
            return twin.changeList()->isVisibleTo(twin.changeList()->window()) &&
                   twin.commitMessage()->isVisibleTo(twin.commitMessage()->window());
        })) << "the twin's git panel never showed its list and commit field";
        const auto toField = twin.tabs(twin.changeList(), twin.commitMessage());
        ASSERT_GT(toField.second, 0) << "Tab never reaches the commit field in the twin";
        stillScreen();
        press(toField.first, toField.second);
        type(message);
        press(u"ctrl+Return"_s);
        ASSERT_TRUE(waitUntil([&] { return git({u"log"_s, u"-1"_s, u"--format=%s"_s}) == message; }))
            << "nothing was committed";
        EXPECT_EQ(git({u"show"_s, u"--format="_s, u"--name-only"_s, u"HEAD"_s}), u"README.md"_s);
    }

    // A terminal, with the keyboard at once, runs what is typed.
    press(u"ctrl+grave"_s);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(prompted); })) << "the shell never showed its prompt";
    stillScreen();
    const QString answer = home.path(u"typed.txt"_s);
    type(u"echo typed > "_s + answer);
    press(u"Return"_s);
    EXPECT_TRUE(waitUntil([&] { return contents(answer) == "typed\n"; })) << contents(answer).constData();
}

// In the file in front, on a German keyboard map, the stage key stages the
// file and types nothing, and AltGr still types its characters; the git
// list's key takes the keyboard to the list, where the stage key takes the
// list's file.
TEST_F(RealWindowCode, TheStageKeyStagesTheFileInFrontAndAltGrStillTypes)
{
    const QString gears = makeRepository(u"gears"_s);
    m_git.write(gears + u"/README.md"_s, "# gears\n\nTwelve teeth.\n");
    const auto staged = [&] { return m_git.git(gears, {u"diff"_s, u"--cached"_s, u"--name-only"_s}); };
    ASSERT_TRUE(output(u"setxkbmap"_s, {u"-layout"_s, u"de"_s}, xEnvironment())) << "setxkbmap failed";
    relaunch({gears});
    awaitBenchWindow();
    ASSERT_TRUE(settles(u"codeRepo"_s, linkID(gears)));
    // The changed file shows first, once the checkout is read.
    ASSERT_TRUE(waitUntil([&] { return tabs(gears).contains(u"README.md"_s); })) << "the changed file did not show";
    const QPoint pane = CodeTwin(gears).mainPane();
    stillScreen();
    click(pane);
    key(u"ctrl+Home"_s);
    key(QKeySequence(CommandKeys::keys(CommandKeys::Command::stageFile)[0])
            .toString(QKeySequence::PortableText)
            .toLower());
    ASSERT_TRUE(waitUntil([&] { return staged() == u"README.md"_s; })) << "the file in front was not staged";
    // AltGr+Q is "@" on the German map.
    key(u"ISO_Level3_Shift+q"_s);
    key(u"ctrl+s"_s);
    const QString readme = gears + u"/README.md"_s;
    EXPECT_TRUE(waitUntil([&] { return contents(readme) == "@# gears\n\nTwelve teeth.\n"; }))
        << contents(readme).constData();

    // The list's key; the keyboard lands on the file in front, in the staged
    // section, whose stage key unstages it.
    key(QKeySequence(CommandKeys::keys(CommandKeys::Command::goToGitList)[0])
            .toString(QKeySequence::PortableText)
            .toLower());
    stillScreen();
    key(u"alt+s"_s);
    EXPECT_TRUE(waitUntil([&] { return staged().isEmpty(); })) << "the list's file was not unstaged";
    EXPECT_EQ(contents(readme), "@# gears\n\nTwelve teeth.\n");
}
