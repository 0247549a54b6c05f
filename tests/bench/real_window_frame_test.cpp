#include "real_window.h"

#include "platform/defaults_keys.h"

#include <QRegularExpression>

// The same windows under a window manager, which puts a title bar and borders
// round each, on a screen smaller than the bench window's first size: a window
// must open with all of that on the screen.
class RealWindowFrame : public RealWindow {
protected:
    QSize screenSize() const override { return {1280, 720}; }

    void startWindowManager()
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(u"openbox"_s).isEmpty()) << "openbox is missing";
        m_manager.setProcessEnvironment(xEnvironment());
        m_manager.start(u"openbox"_s, {u"--sm-disable"_s});
        ASSERT_TRUE(waitUntil([&] {
            const auto check = output(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}, xEnvironment());
            return check && check->contains("window id");
        })) << "the window manager never started";
    }

    void TearDown() override
    {
        RealWindow::TearDown();
        m_manager.kill();
        m_manager.waitForFinished(10'000);
    }

    // The frame the manager put round `window`: its title bar is the top.
    std::optional<QMargins> frameOf(const QString& window) const
    {
        const auto extents = output(u"xprop"_s, {u"-id"_s, window, u"_NET_FRAME_EXTENTS"_s}, xEnvironment());
        if (!extents)
            return std::nullopt;
        const QRegularExpressionMatch sides =
            QRegularExpression(u"= (\\d+), (\\d+), (\\d+), (\\d+)"_s).match(QString::fromLatin1(*extents));
        if (!sides.hasMatch())
            return std::nullopt;
        return QMargins(sides.captured(1).toInt(), sides.captured(3).toInt(), sides.captured(2).toInt(),
                        sides.captured(4).toInt());
    }

    // `window`'s rectangle with its frame, once the manager has framed it.
    std::optional<QRect> framed(const QString& window) const
    {
        const std::optional<QMargins> frame = frameOf(window);
        const auto info = output(u"xwininfo"_s, {u"-id"_s, window}, xEnvironment());
        if (!frame || !info)
            return std::nullopt;
        const auto field = [&info](const char* name) {
            const QRegularExpressionMatch found =
                QRegularExpression(QString::fromLatin1(name) + u":\\s+(-?\\d+)"_s).match(QString::fromLatin1(*info));
            return found.hasMatch() ? found.captured(1).toInt() : 0;
        };
        const QRect client(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                           field("Height"));
        return client.marginsAdded(*frame);
    }

    // Where on the screen the close button of `window`'s title bar is: the
    // manager's last button, at the bar's right end, as wide as the bar is
    // high.
    std::optional<QPoint> closeButtonOf(const QString& window) const
    {
        const std::optional<QMargins> frame = frameOf(window);
        const std::optional<QRect> outer = framed(window);
        if (!frame || !outer || frame->top() == 0)
            return std::nullopt;
        const int bar = frame->top();
        return QPoint(outer->right() - frame->right() - bar / 2, outer->top() + bar / 2);
    }

    // Nothing once `window` with its frame lies on the screen; else where it
    // lay when the wait gave up.
    QString offScreen(const QString& window) const
    {
        const QRect screen(QPoint(0, 0), screenSize());
        std::optional<QRect> outer;
        if (waitUntil([&] {
                outer = framed(window);
                return outer && screen.contains(*outer);
            }))
            return {};
        return outer ? u"%1,%2 %3×%4"_s.arg(outer->x()).arg(outer->y()).arg(outer->width()).arg(outer->height())
                     : u"no frame"_s;
    }

    QProcess m_manager;
};

TEST_F(RealWindowFrame, WindowsOpenWithTheirFramesOnTheScreenAtLargeText)
{
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    Defaults(settingsPath()).setDouble(DefaultsKeys::textScale, 1.6);
    relaunch({});
    const QString bench = awaitWindow(u"Tavrin( \\([0-9]+\\))?"_s);
    ASSERT_FALSE(bench.isEmpty()) << "the window never showed: " << m_app->readAllStandardError().constData();
    const QString benchOff = offScreen(bench);
    EXPECT_TRUE(benchOff.isEmpty()) << "the bench window with its frame lies at " << benchOff.toStdString();

    ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, bench, u"ctrl+comma"_s}));
    const QString settings = awaitWindow(u"Settings"_s);
    ASSERT_FALSE(settings.isEmpty()) << "Ctrl+, opened no settings window";
    const QString settingsOff = offScreen(settings);
    EXPECT_TRUE(settingsOff.isEmpty()) << "the settings window with its frame lies at " << settingsOff.toStdString();
}

// The Time window from View ▸ Time Log closes by Ctrl+W and by its title bar's
// close button, twice each, and the app runs on; with it open, Ctrl+Q still
// ends the app as it should.
TEST_F(RealWindowFrame, TheTimeWindowClosesByItsKeyAndItsCloseButtonAndTheAppRunsOn)
{
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    relaunch({});
    const QString bench = awaitWindow(u"Tavrin( \\([0-9]+\\))?"_s);
    ASSERT_FALSE(bench.isEmpty()) << "the window never showed: " << m_app->readAllStandardError().constData();
    const QPoint view = TwinWindow().menuTitle(u"View"_s);
    ASSERT_FALSE(view.isNull()) << "the twin has no View menu";

    // View ▸ Time Log, the menu's last item but one: from a menu opened with
    // the pointer, Up reaches the last item first.
    const auto openTimeLog = [&] {
        click(view, bench);
        if (!xdotool({u"key"_s, u"Up"_s, u"Up"_s, u"Return"_s}))
            return QString();
        return awaitWindow(u"Time"_s);
    };
    // Closed, not only hidden or made an icon: the window itself is gone,
    // and the bench window is not, which it would be with the app ended.
    const auto exists = [&](const QString& window) {
        return output(u"xwininfo"_s, {u"-id"_s, window}, xEnvironment()).has_value();
    };
    const auto closed = [&](const QString& window) {
        return waitUntil([&] { return !exists(window); }) && exists(bench) && m_app->state() == QProcess::Running;
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        QString time = openTimeLog();
        ASSERT_FALSE(time.isEmpty()) << "View ▸ Time Log showed no window";
        ASSERT_TRUE(xdotool({u"windowactivate"_s, u"--sync"_s, time}));
        ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+w"_s}));
        ASSERT_TRUE(closed(time)) << "closing the Time window by Ctrl+W ended the app: "
                                  << m_app->readAllStandardError().constData();

        time = openTimeLog();
        ASSERT_FALSE(time.isEmpty()) << "View ▸ Time Log showed no window after a close";
        std::optional<QPoint> button;
        ASSERT_TRUE(waitUntil([&] { return (button = closeButtonOf(time)).has_value(); })) << "the window has no frame";
        ASSERT_TRUE(
            xdotool({u"mousemove"_s, QString::number(button->x()), QString::number(button->y()), u"click"_s, u"1"_s}));
        ASSERT_TRUE(closed(time)) << "closing the Time window by its close button ended the app: "
                                  << m_app->readAllStandardError().constData();
    }

    // The app still answers: the window opens once more, and quitting with it
    // open ends the app cleanly.
    ASSERT_FALSE(openTimeLog().isEmpty()) << "the app no longer opens the Time window";
    ASSERT_TRUE(xdotool({u"windowactivate"_s, u"--sync"_s, bench}));
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+q"_s}));
    ASSERT_TRUE(m_app->waitForFinished(30'000)) << "Ctrl+Q did not end the app";
    EXPECT_EQ(m_app->exitStatus(), QProcess::NormalExit) << m_app->readAllStandardError().constData();
    EXPECT_EQ(m_app->exitCode(), 0);
}
