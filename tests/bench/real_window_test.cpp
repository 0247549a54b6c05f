// The sections, the planning views and a project page are clicked through;
// the window's remembered state and the store are read afterwards, and the
// screen is saved.

#include "real_window.h"

#include "app/tavrin_scene_root.h"
#include "editor/code_scroller.h"
#include "editor/diff_editor.h"
#include "editor/diff_editor_view.h"
#include "editor/unified_text_view.h"
#include "loose/loose_file_view.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "platform/defaults_keys.h"
#include "gate/gate_sign_in_notice.h"
#include "project/open_change_row.h"
#include "support/stand_in_forges.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Where a file window's conflict bar shows "Accept Incoming" when the
// conflict starts on the first line, at text scale 1 (below the window's menu
// bar and the file's header).
constexpr QPoint conflictBarIncoming(265, 99);

TEST_F(RealWindow, TheSectionsViewsAndAProjectPageAnswerClicks)
{
    ASSERT_NO_FATAL_FAILURE(launch());

    TwinWindow twin;
    SectionToggle* sections = twin.header().sectionToggle();
    const QPoint code = twin.segment(sections, 1);
    const QPoint stack = twin.segment(sections, 2);
    const QPoint planning = twin.segment(sections, 0);
    SegmentTrack* views = twin.header().viewToggle();
    const QPoint list = twin.segment(views, 1);
    const QPoint week = twin.segment(views, 2);
    const QPoint board = twin.segment(views, 0);

    click(code);
    EXPECT_TRUE(settles(u"benchSection"_s, u"code"_s));
    click(stack);
    EXPECT_TRUE(settles(u"benchSection"_s, u"dashboard"_s));
    click(planning);
    EXPECT_TRUE(settles(u"benchSection"_s, u"planning"_s));
    click(list);
    EXPECT_TRUE(settles(u"benchView"_s, u"list"_s));
    click(week);
    EXPECT_TRUE(settles(u"benchView"_s, u"week"_s));
    click(board);
    EXPECT_TRUE(settles(u"benchView"_s, u"board"_s));

    // A project page, opened by a link handed over by a second start.
    const QString project = openFirstProjectPage();
    ASSERT_FALSE(HasFailure());

    twin.openPage();
    const QPoint newTask = twin.centre(twin.header().newItemButton());
    const QPoint closeModal = twin.centre(twin.newTaskClose());
    // The page is looked at with the pointer where the modal's close control
    // will be, so closing the modal gives back the same screen.
    ASSERT_TRUE(xdotool(
        {u"mousemove"_s, u"--window"_s, m_window, QString::number(closeModal.x()), QString::number(closeModal.y())}));
    const QImage page = stillScreen();
    ASSERT_FALSE(page.isNull());
    click(newTask);
    ASSERT_TRUE(waitUntil([&] { return screen() != page; })) << "the click on + New Task had no effect";
    const QImage modal = stillScreen();
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/bench"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(page.save(folder + u"/real-window-page.png"_s));
    EXPECT_TRUE(modal.save(folder + u"/real-window-modal.png"_s));
    click(closeModal);
    EXPECT_TRUE(waitUntil([&] { return screen() == page; })) << "closing the modal left it up";

    // The window state and the store agree with what was clicked.
    EXPECT_EQ(setting(u"benchSection"_s), u"planning"_s);
    EXPECT_EQ(store(u"select count(*) from Project where id = '"_s + project + u"'"_s)->trimmed(), "1");
}

// A file outside any repository handed to the executable opens in a window
// of its own; typed into and saved with Ctrl+S it keeps its line breaks, and
// it comes back at the next launch, but not at a start at login.
TEST_F(RealWindowFiles, AFileOutsideAnyRepositoryIsTypedIntoSavedAndReopenedAtTheNextLaunch)
{
    const QString path = writeNote(u"todo.txt"_s, "buy milk\r\n");
    const auto read = [&path] { return contents(path); };

    relaunch({path});
    ASSERT_NO_FATAL_FAILURE(typeAtTheStart(u"todo.txt"_s, u"eggs "_s));
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+s"_s}));
    EXPECT_TRUE(waitUntil([&] { return read() == "eggs buy milk\r\n"; })) << read().constData();
    EXPECT_TRUE(waitUntil([&] { return !shownWindow(u"todo.txt"_s).isEmpty(); }));

    // The next launch brings the window back by itself.
    relaunch({});
    EXPECT_FALSE(awaitWindow(u"todo.txt"_s).isEmpty()) << "the file's window did not come back";

    // A start at login leaves the file closed, and the bench window it shows
    // goes again by itself while the app runs on.
    relaunch({u"--at-login"_s});
    ASSERT_TRUE(waitUntil([&] { return !shownWindow(u"Tavrin"_s).isEmpty(); }));
    EXPECT_TRUE(shownWindow(u"todo.txt"_s).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return shownWindow(u"Tavrin"_s).isEmpty(); }));
    EXPECT_EQ(m_app->state(), QProcess::Running);
}

// Ctrl+Q asks about the edits of a file window first: Cancel keeps the app
// and forgets nothing, so a window closed afterwards still leaves the list;
// Save writes the file and the app ends. The next launch brings back the file
// whose window was open at the quit, and not the one closed before it.
TEST_F(RealWindow, TheFileWindowsOpenAtAQuitComeBackAtTheNextLaunch)
{
    const QString kept = writeNote(u"kept.txt"_s, "on disk\n");
    const QString closed = writeNote(u"closed.txt"_s, "on disk\n");
    const auto remembers = [&](const QStringList& paths) {
        const QJsonDocument list(QJsonArray::fromStringList(paths));
        return settles(u"looseFilesOpen"_s, QString::fromUtf8(list.toJson(QJsonDocument::Compact)));
    };
    // Ctrl+Q into the window that has the keys; the quit's question, once it
    // shows, is given the keys too.
    const auto askToQuit = [&] {
        const QStringList before = shownWindows();
        QString question;
        if (!xdotool({u"key"_s, u"ctrl+q"_s}))
            return question;
        waitUntil([&] {
            for (const QString& shown : shownWindows())
                if (!before.contains(shown))
                    question = shown;
            return !question.isEmpty() || m_app->state() == QProcess::NotRunning;
        });
        if (!question.isEmpty())
            click({5, 5}, question);
        return question;
    };

    // The second file's window opens over the first, one step down and right.
    relaunch({closed, kept});
    const QString closedWindow = awaitWindow(u"closed.txt"_s);
    const QString keptWindow = awaitWindow(u"kept.txt"_s);
    ASSERT_FALSE(closedWindow.isEmpty() || keptWindow.isEmpty()) << m_app->readAllStandardError().constData();
    ASSERT_TRUE(remembers({closed, kept}));
    click({400, 300}, keptWindow);
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+Home"_s}));
    ASSERT_TRUE(xdotool({u"type"_s, u"typed "_s}));
    ASSERT_TRUE(waitUntil([&] { return !shownWindow(u"kept.txt\\*"_s).isEmpty(); }));

    QString question = askToQuit();
    ASSERT_FALSE(question.isEmpty()) << "Ctrl+Q asked nothing";
    ASSERT_TRUE(xdotool({u"key"_s, u"Escape"_s}));
    ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(question); }));
    EXPECT_EQ(m_app->state(), QProcess::Running);
    EXPECT_FALSE(shownWindow(u"kept.txt\\*"_s).isEmpty()) << "Cancel lost the edits";

    // The first window shows only along its menu bar, past its menus.
    click({900, 10}, closedWindow);
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+w"_s}));
    ASSERT_TRUE(waitUntil([&] { return shownWindow(u"closed.txt"_s).isEmpty(); }));
    EXPECT_TRUE(remembers({kept})) << "a window closed after a cancelled quit stayed on the list";

    click({400, 300}, keptWindow);
    question = askToQuit();
    ASSERT_FALSE(question.isEmpty()) << "Ctrl+Q asked nothing";
    // Return is the question's default, "Save".
    ASSERT_TRUE(xdotool({u"key"_s, u"Return"_s}));
    ASSERT_TRUE(m_app->waitForFinished(30'000)) << "the app did not end";
    EXPECT_EQ(m_app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app->exitCode(), 0);
    EXPECT_EQ(contents(kept), "typed on disk\n");
    EXPECT_TRUE(remembers({kept}));

    relaunch({});
    EXPECT_FALSE(awaitWindow(u"kept.txt"_s).isEmpty()) << "the file's window did not come back";
    EXPECT_TRUE(remembers({kept}));
    EXPECT_TRUE(shownWindow(u"closed.txt"_s).isEmpty());
}

// A file left with merge-conflict markers opens in its own window with a bar
// over the conflict; its "Accept Incoming" keeps the incoming side, and Ctrl+S
// writes the file without the markers.
TEST_F(RealWindow, AConflictInAFileWindowIsResolvedFromItsBarAndSaved)
{
    const QString path = writeNote(u"plan.txt"_s, "<<<<<<< HEAD\nmine\n=======\ntheirs\n>>>>>>> feature\nend\n");
    const auto read = [&path] { return contents(path); };
    m_app = std::make_unique<QProcess>();
    m_app->setProcessEnvironment(xEnvironment());
    m_app->start(QStringLiteral(TAVRIN_EXECUTABLE), {path});
    QString window;
    ASSERT_TRUE(waitUntil([&] {
        window = shownWindow(u"plan.txt"_s);
        return !window.isEmpty() || m_app->state() == QProcess::NotRunning;
    })) << m_app->readAllStandardError().constData();
    ASSERT_FALSE(window.isEmpty()) << m_app->readAllStandardError().constData();
    // The window is pictured where it opened: with no window manager, one
    // moved on this display stays black until something else uncovers it.
    // It shows black until it first paints, too.
    ASSERT_TRUE(waitUntil([&] { return screen(window).pixel(conflictBarIncoming) != qRgb(0, 0, 0); }));
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/bench"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(stillScreen(window).save(folder + u"/real-window-conflict.png"_s));
    ASSERT_TRUE(xdotool({u"windowmove"_s, window, u"0"_s, u"0"_s}));
    click(conflictBarIncoming, window);
    ASSERT_TRUE(waitUntil([&] { return !shownWindow(u"plan.txt\\*"_s).isEmpty(); }))
        << "the bar's button did not change the text";
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+s"_s}));
    EXPECT_TRUE(waitUntil([&] { return read() == "theirs\nend\n"; })) << read().constData();
}

} // namespace

namespace {

// A cached pull request of a demo project opens in the review gate from the
// project's list of requests. The app has no forge login here, so the gate
// says why it cannot read the files, shows the description and commits the
// bench keeps and leads to the settings' Connections; the store shows that
// the gate began the reading of that very change.
TEST_F(RealWindow, AProjectsCachedRequestOpensInTheReviewGate)
{
    // The app reads its forge sign-ins from the test's keychain, which holds none.
    shareSessionBus();
    ASSERT_NO_FATAL_FAILURE(launch());
    const auto first = store(u"select rowid || ' ' || id from Project order by rowid limit 1"_s);
    ASSERT_TRUE(first && first->trimmed().contains(' '));
    const QList<QByteArray> parts = first->trimmed().split(' ');
    const QString rowid = QString::fromLatin1(parts[0]);
    const QString project = QString::fromLatin1(parts[1]);

    // The change is put into the store while the app is not running.
    m_app->kill();
    ASSERT_TRUE(m_app->waitForFinished(10'000));
    m_app.reset();
    const QString now = QString::number(QDateTime::currentMSecsSinceEpoch());
    ASSERT_TRUE(output(u"sqlite3"_s,
                       {dataFolder() + u"/default.store"_s,
                        u"insert into RemoteSource (id, updatedAt, owner, repo, nodeID, providerRaw, project) "
                        "values ('%1', %2, 'acme', 'shop', 'R_shop', 'github', %3);"
                        "insert into PullRequestCache (nodeID, number, title, headRefOid, baseRefName, headRefName, "
                        "isDraft, mergeableRaw, createdAt, updatedAt, changedFileCount, body, commits, project) values "
                        "('PR_12', 12, 'Fix the login', '%4', 'main', 'fix-login', 0, 'MERGEABLE', %2, %2, 2, "
                        "'Keeps the session when the password changes.', "
                        "'[{\"oid\":\"%4\",\"messageHeadline\":\"Keep the session on a new password\"}]', %3);"_s
                            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), now, rowid, QString(40, u'c'))}));
    ASSERT_NO_FATAL_FAILURE(launch());

    // Where the requests button and the change's row sit, measured on a twin
    // showing the same project and change.
    TwinWindow twin;
    QTemporaryDir twinSettings;
    Defaults twinDefaults(twinSettings.filePath(u"settings.ini"_s));
    StandInForges twinForges(twinDefaults);
    twin.state().wide().setForges(twinForges.services.get());
    Project* twinProject = twin.context().insert(ModelObject::make<Project>(
        u"Twin"_s, nullptr, Stage::planning, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    ModelObject::make<RemoteSource>(u"acme"_s, u"shop"_s, u"R_shop"_s, Provider::github)->setProject(twinProject);
    auto twinChange = ModelObject::make<PullRequestCache>();
    twinChange->setNodeID(u"PR_12"_s);
    twinChange->setNumber(12);
    twinChange->setTitle(u"Fix the login"_s);
    twinChange->setHeadRefName(u"fix-login"_s);
    twinChange->setBaseRefName(u"main"_s);
    twinChange->setCreatedAt(QDateTime::currentDateTimeUtc());
    twinChange->setProject(twinProject);
    twin.state().place().setOpenProjectID(twinProject->id());
    auto* requestsButton = twin.header().findChild<QWidget*>(u"requestsButton"_s);
    ASSERT_NE(requestsButton, nullptr);
    const QPoint requests = twin.centre(requestsButton);
    twin.state().openChanges(*twinProject);
    twin.root().rootView().refresh();
    QCoreApplication::processEvents();
    auto* row = twin.root().findChild<OpenChangeRow*>();
    ASSERT_NE(row, nullptr);
    const QPoint change = twin.centre(row);
    QTest::mouseClick(row, Qt::LeftButton);
    QPointer<GateSignInNotice> twinNotice;
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        twinNotice = twin.root().findChild<GateSignInNotice*>();
        return twinNotice && twinNotice->isVisible();
    })) << "the twin's gate asked for no sign-in";
    const QPoint connections = twin.centre(twinNotice->connectionsButton());
    twin.state().wide().setForges(nullptr);

    QProcess link;
    link.setProcessEnvironment(xEnvironment());
    link.start(QStringLiteral(TAVRIN_EXECUTABLE), {u"tavrin://project/"_s + project});
    ASSERT_TRUE(link.waitForFinished(30'000));
    ASSERT_TRUE(settles(u"openProjectID"_s, project.toUpper()));
    const QImage page = stillScreen();
    click(requests);
    ASSERT_TRUE(waitUntil([&] { return screen() != page; })) << "the requests button had no effect";
    const QImage changes = stillScreen();
    click(change);
    ASSERT_TRUE(waitUntil([&] {
        return store(u"select count(*) from ReviewRecord where pullRequestNodeID = 'PR_12'"_s).value_or("0").trimmed() ==
               "1";
    })) << "the gate never began the change's reading";
    const QImage gate = stillScreen();
    EXPECT_NE(gate, changes);
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/bench"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(gate.save(folder + u"/real-window-gate.png"_s));
    EXPECT_EQ(store(u"select headRefOid from ReviewRecord where pullRequestNodeID = 'PR_12'"_s)->trimmed(),
              QString(40, u'c').toLatin1());

    // The way to the sign-in opens the settings window.
    click(connections);
    const QString settings = awaitWindow(u"Settings"_s);
    ASSERT_FALSE(settings.isEmpty()) << "the gate's way to the sign-in opened no settings window";
    EXPECT_TRUE(stillScreen(settings).save(folder + u"/real-window-gate-connections.png"_s));
}

} // namespace

namespace {

// A file's own window as the app shows it at first, built off screen from the
// same code and fonts with Wrap Lines on: where its text lies and how many
// rows each line takes.
class WrappedFileTwin {
public:
    explicit WrappedFileTwin(const QString& path)
    {
        m_defaults.setBool(DefaultsKeys::codeWraps, true);
        m_windows.scene = [this](QMainWindow& window) {
            new TavrinSceneRoot(window, m_wide);
            MenuCommands::installFileWindow(window, MenuCommands::Actions{.quit = [] {}});
        };
        m_window = m_windows.open(path);
        // The real window has room for its first size; the test screen off
        // screen is smaller, and a window opens within its screen.
        m_window->resize(LooseFileWindows::firstWindowSize);
        // The header settles its layout for the window's width in posted
        // events.
        QCoreApplication::processEvents();
        waitUntil([this] { return m_window->view().editor() && text().isVisible(); });
    }

    UnifiedTextView& text() const { return m_window->view().editor()->view()->textView(); }
    // The text view in the window, less the scroller's strip at its right.
    QRect textArea() const
    {
        const UnifiedTextView& view = text();
        return QRect(view.mapTo(m_window, QPoint(0, 0)), view.size())
            .adjusted(0, 0, -CodeScroller::breadth, -CodeScroller::breadth);
    }

private:
    QTemporaryDir m_dir;
    Defaults m_defaults{m_dir.filePath(u"settings.ini"_s)};
    AppWide m_wide{m_defaults};
    LooseFileWindows m_windows{m_defaults, LooseFileWindows::Remembering::no};
    LooseFileWindow* m_window = nullptr;
};

// A glyph's pixel stands far from the ground in brightness; the kit's tints
// and washes stay near it.
bool isInk(QRgb pixel, QRgb ground)
{
    return std::abs(qGray(pixel) - qGray(ground)) > 64;
}

// The runs of pixel rows of `area` that hold ink, top to bottom, each as its
// first and last pixel row: one run per row of text.
QList<std::pair<int, int>> inkedRowRuns(const QImage& image, const QRect& area, QRgb ground)
{
    QList<std::pair<int, int>> runs;
    bool inRun = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool inked = false;
        for (int x = area.left(); x <= area.right() && !inked; ++x)
            inked = isInk(image.pixel(x, y), ground);
        if (inked && inRun)
            runs.last().second = y;
        else if (inked)
            runs.append({y, y});
        inRun = inked;
    }
    return runs;
}

// The rightmost column of `area` that holds ink; none when it holds none.
std::optional<int> lastInkedColumn(const QImage& image, const QRect& area, QRgb ground)
{
    for (int x = area.right(); x >= area.left(); --x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (isInk(image.pixel(x, y), ground))
                return x;
    return std::nullopt;
}

// A line far wider than the file's window shows cut at the window's edge;
// Wrap Lines, by its keys, breaks it into rows within the text and moves the
// lines after it down. The choice is kept: the next launch brings the file's
// window back wrapped, and the same keys turn wrapping off there.
TEST_F(RealWindow, WrapLinesBreaksALongLineIntoRowsAndTheNextLaunchKeepsIt)
{
    const QString path =
        writeNote(u"long.txt"_s, "short one\n" + QByteArray("alpha beta gamma delta ").repeated(24).trimmed() +
                                     "\nshort two\nshort three\n");
    WrappedFileTwin twin(path);
    const QRect area = twin.textArea();
    const qsizetype longRows = twin.text().rowCount(1);
    ASSERT_GE(longRows, 3) << "the line must be several rows wide";
    // The ground is read low in the text, below every row.
    const auto ground = [&area](const QImage& image) {
        return image.pixel(area.center().x(), area.bottom() - area.height() / 4);
    };
    const auto rows = [&](const QImage& image) { return inkedRowRuns(image, area, ground(image)); };

    relaunch({path});
    const QString window = awaitWindow(u"long.txt"_s);
    ASSERT_FALSE(window.isEmpty()) << m_app->readAllStandardError().constData();
    // The window shows black until it first paints.
    ASSERT_TRUE(waitUntil([&] { return rows(screen(window)).size() == 4; })) << "the four lines never showed";
    const QImage unwrapped = stillScreen(window);
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/bench"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(unwrapped.save(folder + u"/real-window-wrap-off.png"_s));
    const auto before = rows(unwrapped);
    ASSERT_EQ(before.size(), 4);
    EXPECT_GE(lastInkedColumn(unwrapped, area, ground(unwrapped)).value_or(0), area.right() - 16)
        << "the long line should run to the text's right edge";

    // A click in the text gives it the keys; the caret goes to the first row,
    // beside text, where its blinking changes no count of rows.
    click(area.center(), window);
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+Home"_s}));
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+alt+z"_s}));
    ASSERT_TRUE(waitUntil([&] { return rows(screen(window)).size() != 4; })) << "Wrap Lines changed nothing";
    const QImage wrapped = stillScreen(window);
    EXPECT_TRUE(wrapped.save(folder + u"/real-window-wrap-on.png"_s));
    const auto after = rows(wrapped);
    ASSERT_EQ(after.size(), 3 + longRows);
    // The lines after the long one keep their spacing, lower by its new rows.
    const int pitch = before[3].first - before[2].first;
    EXPECT_EQ(after.last().first - before.last().first, (longRows - 1) * pitch);
    // Every row ends where the text does, short of the right edge.
    EXPECT_LE(lastInkedColumn(wrapped, area, ground(wrapped)).value_or(area.right()),
              area.right() + 1 - int(twin.text().textLeft()));
    EXPECT_TRUE(settles(u"codeWraps"_s, u"true"_s));
    EXPECT_TRUE(shownWindow(u"long.txt\\*"_s).isEmpty()) << "wrapping marked the file as edited";

    // The app ends, as the other flows end it, and starts again without the
    // file: its window comes back, its lines wrapped as they were.
    relaunch({});
    const QString again = awaitWindow(u"long.txt"_s);
    ASSERT_FALSE(again.isEmpty()) << "the file's window did not come back";
    // The first row holds the caret, which blinks.
    EXPECT_TRUE(waitUntil([&] { return rows(screen(again)).mid(1) == after.mid(1); }))
        << "the file came back with " << rows(stillScreen(again)).size() << " rows of text";

    // The same keys there turn wrapping off: the menu knows it is on.
    click(area.center(), again);
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+Home"_s}));
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+alt+z"_s}));
    EXPECT_TRUE(waitUntil([&] { return rows(screen(again)).mid(1) == before.mid(1); }))
        << "Wrap Lines left " << rows(stillScreen(again)).size() << " rows of text";
    EXPECT_TRUE(settles(u"codeWraps"_s, u"false"_s));
}

} // namespace
