#pragma once

// The real executable under Xvfb, driven with xdotool as a person would. The
// tests run as CTest entries of their own (bench_real_windows*), which set
// TAVRIN_REAL_WINDOWS; elsewhere they are skipped. Where a control sits is
// measured on a twin window built off screen from the same code and fonts.

#include "app/tavrin_process.h"

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "app/menu_commands.h"
#include "bench/bench_window_root.h"
#include "bench/root_header.h"
#include "bench/root_view.h"
#include "forge/forge_services.h"
#include "forge/token_store.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "time/time_keeper.h"
#include "ui/accent_button.h"
#include "ui/section_toggle.h"
#include "ui/segment_track.h"

#include "support/program_output.h"
#include "support/waiting_tokens.h"
#include "support/xvfb_display.h"

#include <QCoreApplication>
#include <QImage>
#include <QMenuBar>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>

using namespace Qt::StringLiterals;

inline constexpr QSize windowSize(1280, 860);

// Where the controls of a bench window sit: a window of the same size, built
// off screen from the same code and fonts, is measured in their place.
class TwinWindow {
public:
    // The screens of the account show only in a window lent a session, which
    // `account` is, when given. `recall` sets what the window recalls from the
    // settings as it opens (where the real one starts from its settings file).
    explicit TwinWindow(SupabaseAuth* account = nullptr, const std::function<void(Defaults&)>& recall = {})
    {
        m_wide.setAccount(account);
        if (recall)
            recall(m_defaults);
        auto opened = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}});
        m_context = std::move(*opened);
        m_clock = std::make_unique<TimeKeeper>(*m_context, m_defaults);
        m_root =
            std::make_unique<BenchWindowRoot>(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt}, m_windows,
                                              *m_context, *m_clock, m_forges.deploys(), MenuCommands::Actions{.quit = [] {}});
        // Sized once shown: a window opens within its screen, and the test
        // screen off screen is smaller than the real window's.
        m_root->show();
        m_root->resize(windowSize);
        QCoreApplication::processEvents();
    }

    AppState& state() { return m_root->state(); }
    AppWide& wide() { return m_wide; }
    BenchWindowRoot& root() { return *m_root; }
    ModelContext& context() { return *m_context; }
    // Opens a project page, as the real window shows one.
    void openPage()
    {
        Project* project = m_context->insert(ModelObject::make<Project>(
            u"Twin"_s, nullptr, Stage::planning, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        state().place().setOpenProjectID(project->id());
    }
    const RootHeader& header()
    {
        m_root->rootView().refresh();
        QCoreApplication::processEvents();
        return *m_root->rootView().header();
    }
    // The close control of the new task's modal.
    QWidget* newTaskClose()
    {
        state().modals().setCreating(BenchModals::Creating::task);
        m_root->rootView().refresh();
        QCoreApplication::processEvents();
        return m_root->findChild<QWidget*>(u"modalClose"_s);
    }
    QPoint segment(SegmentedControl* control, int index)
    {
        return control->mapTo(m_root.get(), control->segmentRects()[index].center().toPoint());
    }
    QPoint centre(QWidget* widget) { return widget->mapTo(m_root.get(), widget->rect().center()); }
    // The title of the menu bar's menu that reads `title` once its mnemonic
    // mark is dropped; the corner when there is none.
    QPoint menuTitle(const QString& title)
    {
        QMenuBar* bar = m_root->menuBar();
        for (QAction* menu : bar->actions())
            if (QString(menu->text()).remove(u'&') == title)
                return bar->mapTo(m_root.get(), bar->actionGeometry(menu).center());
        return {};
    }

private:
    QTemporaryDir m_dir;
    Defaults m_defaults{m_dir.filePath(u"settings.ini"_s)};
    AppWide m_wide{m_defaults};
    BenchWindows m_windows{&m_wide};
    ForgeServices m_forges{m_defaults, m_wide.transport()};
    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<TimeKeeper> m_clock;
    std::unique_ptr<BenchWindowRoot> m_root;
};

class RealWindow : public TavrinProcess {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("TAVRIN_REAL_WINDOWS"))
            GTEST_SKIP() << "runs as a bench_real_windows test";
        TavrinProcess::SetUp();
        ASSERT_FALSE(QStandardPaths::findExecutable(u"xwd"_s).isEmpty()) << "xwd is missing";
        const auto started = m_xvfb.start(screenSize());
        ASSERT_TRUE(started) << started.error().toStdString();
    }

    // The display's one screen.
    virtual QSize screenSize() const { return {1600, 1000}; }

    void TearDown() override
    {
        if (m_app) {
            m_app->kill();
            m_app->waitForFinished(10'000);
        }
        if (m_launchEnvironment.contains(u"DBUS_SESSION_BUS_ADDRESS"_s)) {
            const TokenStore tokens = appTokens();
            WaitingTokens::removeAccount(tokens, SupabaseAuth::refreshTokenItem.toString());
            WaitingTokens::remove(tokens, Provider::github);
            WaitingTokens::remove(tokens, Provider::gitlab);
        }
    }

    // Lets the next launches reach the test's own D-Bus session, with its
    // Secret Service and whatever test servers hold names there. The app's
    // keychain items in it are removed after the test, so none reaches the
    // next one.
    void shareSessionBus()
    {
        m_launchEnvironment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    }
    // The keychain items of the app a user runs.
    static TokenStore appTokens() { return TokenStore(Keychain(u"com.brindlecove.Tavrin"_s)); }

    QProcessEnvironment xEnvironment() const
    {
        QProcessEnvironment env = environment(Host::user);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"DISPLAY"_s, QString::fromLatin1(m_xvfb.name()));
        return env;
    }

    std::optional<QByteArray> xdotool(const QStringList& arguments) const
    {
        return output(u"xdotool"_s, arguments, xEnvironment());
    }

    // The text on the display's clipboard now.
    QString clipboard() const
    {
        return QString::fromUtf8(output(QStringLiteral(CLIPBOARD_TEXT_PROGRAM), {}, xEnvironment()).value_or(""));
    }

    // The shown window of the app titled exactly `title` (the app's titles
    // hold no pattern signs); empty while there is none.
    QString shownWindow(const QString& title) const
    {
        const auto found = xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^"_s + title + u"$"_s});
        return found ? QString::fromLatin1(found->trimmed().split('\n').first()) : QString();
    }

    // Where the shown window `window` lies on the screen; invalid when it
    // cannot be read.
    QRect windowGeometryOf(const QString& window) const
    {
        QRect geometry;
        const auto shape = xdotool({u"getwindowgeometry"_s, u"--shell"_s, window});
        for (const QByteArray& line : shape.value_or(QByteArray()).split('\n')) {
            const QByteArray value = line.mid(line.indexOf('=') + 1);
            if (line.startsWith("X="))
                geometry.moveLeft(value.toInt());
            if (line.startsWith("Y="))
                geometry.moveTop(value.toInt());
            if (line.startsWith("WIDTH="))
                geometry.setWidth(value.toInt());
            if (line.startsWith("HEIGHT="))
                geometry.setHeight(value.toInt());
        }
        return geometry;
    }
    QSize windowSizeOf(const QString& window) const { return windowGeometryOf(window).size(); }

    // A file of `bytes` in the home's "notes" folder, which lies in no
    // repository; gives its path.
    QString writeNote(const QString& name, const QByteArray& bytes) const
    {
        EXPECT_TRUE(QDir().mkpath(home.path(u"notes"_s)));
        const QString path = home.path(u"notes/"_s + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every window of the running app on screen now, titled or not.
    QStringList shownWindows() const
    {
        const auto found = xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(m_app->processId())});
        return found ? QString::fromLatin1(*found).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }

    // Starts the real executable with `arguments` on the display, once the
    // running one has ended, as a new launch would.
    void relaunch(const QStringList& arguments)
    {
        if (m_app) {
            m_app->kill();
            m_app->waitForFinished(10'000);
        }
        m_app = std::make_unique<QProcess>();
        QProcessEnvironment environment = xEnvironment();
        environment.insert(m_launchEnvironment);
        m_app->setProcessEnvironment(environment);
        m_app->start(QStringLiteral(TAVRIN_EXECUTABLE), arguments);
    }
    // Variables the next launches add to the app's environment.
    QProcessEnvironment m_launchEnvironment;

    // The app's window titled `title` once it shows; empty when the app ended
    // first or the window never showed within `limit`.
    QString awaitWindow(const QString& title, std::chrono::milliseconds limit = std::chrono::seconds(20)) const
    {
        QString window;
        waitUntil(
            [&] {
                window = shownWindow(title);
                return !window.isEmpty() || m_app->state() == QProcess::NotRunning;
            },
            limit);
        return window;
    }

    // Starts the real executable on the display and waits for its window,
    // placed at the screen's corner in the twin's size, and the seeded store.
    void launch()
    {
        relaunch({});
        // The title counts the requests waiting to be read, when there are any.
        m_window = awaitWindow(u"Tavrin( \\([0-9]+\\))?"_s);
        ASSERT_FALSE(m_window.isEmpty()) << "the window never showed: " << m_app->readAllStandardError().constData();
        // No window manager runs, so the window's content starts at its corner.
        ASSERT_TRUE(xdotool({u"windowmove"_s, m_window, u"0"_s, u"0"_s}));
        ASSERT_TRUE(xdotool(
            {u"windowsize"_s, m_window, QString::number(windowSize.width()), QString::number(windowSize.height())}));
        ASSERT_TRUE(seeded());
    }

    // Presses the button at `from`, moves in steps to `to` and lets go, as a
    // hand drags.
    void drag(const QPoint& from, const QPoint& to) const
    {
        const auto at = [this](const QPoint& point) {
            return xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(point.x()),
                            QString::number(point.y())})
                .has_value();
        };
        ASSERT_TRUE(at(from));
        ASSERT_TRUE(xdotool({u"mousedown"_s, u"1"_s}));
        constexpr int steps = 8;
        for (int step = 1; step <= steps; ++step)
            ASSERT_TRUE(at(from + (to - from) * step / steps));
        ASSERT_TRUE(xdotool({u"mouseup"_s, u"1"_s}));
    }

    // A click at `point` of the bench window, or of `window`.
    void click(const QPoint& point, const QString& window = {}) const
    {
        ASSERT_TRUE(xdotool({u"mousemove"_s, u"--window"_s, window.isEmpty() ? m_window : window,
                             QString::number(point.x()), QString::number(point.y()), u"click"_s, u"1"_s}));
    }

    // The bench window's part of the screen now, or all of `window`.
    QImage screen(const QString& window = {}) const
    {
        const QImage image = m_xvfb.grab(window);
        return window.isEmpty() ? image.copy(QRect(QPoint(0, 0), windowSize)) : image;
    }

    // The screen, or `window`, once two looks in a row agree: whatever was
    // drawing is done.
    QImage stillScreen(const QString& window = {}) const
    {
        QImage last = screen(window);
        QImage now;
        waitUntil([&] {
            now = screen(window);
            return !now.isNull() && now == std::exchange(last, now);
        });
        return now;
    }

    // Opens the page of the store's first project by a link handed over by a
    // second start, as the desktop hands one over; gives the project's id.
    QString openFirstProjectPage() const
    {
        const auto first = store(u"select id from Project order by rowid limit 1"_s);
        EXPECT_TRUE(first && !first->trimmed().isEmpty());
        const QString project = QString::fromLatin1(first.value_or(QByteArray()).trimmed());
        QProcess second;
        second.setProcessEnvironment(xEnvironment());
        second.start(QStringLiteral(TAVRIN_EXECUTABLE), {u"tavrin://project/"_s + project});
        EXPECT_TRUE(second.waitForFinished(30'000));
        EXPECT_TRUE(settles(u"openProjectID"_s, project.toUpper()));
        return project;
    }

    // Presses `keys` in the bench window, waits until something opens, then
    // types `text` and Return into whatever has the keyboard, as a person does
    // without a look at where it goes.
    void typeIntoWhatOpens(const QString& keys, const QString& text) const
    {
        ASSERT_TRUE(xdotool({u"windowfocus"_s, u"--sync"_s, m_window}));
        const QImage before = stillScreen();
        ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, keys}));
        ASSERT_TRUE(waitUntil([&] { return screen() != before; })) << keys.toStdString() << " opened nothing";
        ASSERT_TRUE(xdotool({u"type"_s, u"--window"_s, m_window, text}));
        ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"Return"_s}));
    }

    // A value the running app remembered, as the settings file holds it now.
    QString setting(const QString& key) const
    {
        return QSettings(settingsPath(), QSettings::IniFormat).value(key).toString();
    }

    bool settles(const QString& key, const QString& value) const
    {
        return waitUntil([&] { return setting(key) == value; });
    }

    // The demo bench is seeded in memory and saved by a later start-up step,
    // so the store file holds its projects only some time after the setting
    // says it was seeded.
    bool seeded() const
    {
        return settles(u"didSeedStore"_s, u"true"_s) &&
               waitUntil([&] { return store(u"select count(*) from Project"_s).value_or("0").trimmed() != "0"; });
    }

    std::optional<QByteArray> store(const QString& query) const
    {
        return output(u"sqlite3"_s, {u"-readonly"_s, dataFolder() + u"/default.store"_s, query});
    }

    XvfbDisplay m_xvfb;
    std::unique_ptr<QProcess> m_app;
    QString m_window;
};

// Types `text` at the start of the file window titled `name` once it shows.
// A click in the text gives it the keys; the title's mark says they arrived.
class RealWindowFiles : public RealWindow {
protected:
    void typeAtTheStart(const QString& name, const QString& text)
    {
        const QString window = awaitWindow(name);
        ASSERT_FALSE(window.isEmpty()) << m_app->readAllStandardError().constData();
        click({400, 300}, window);
        ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+Home"_s}));
        ASSERT_TRUE(xdotool({u"type"_s, text}));
        ASSERT_TRUE(waitUntil([&] { return !shownWindow(name + u"\\*"_s).isEmpty(); }));
    }
};
