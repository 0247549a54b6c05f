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

    // `window`'s rectangle with its frame, once the manager has framed it.
    std::optional<QRect> framed(const QString& window) const
    {
        const auto extents = output(u"xprop"_s, {u"-id"_s, window, u"_NET_FRAME_EXTENTS"_s}, xEnvironment());
        const auto info = output(u"xwininfo"_s, {u"-id"_s, window}, xEnvironment());
        if (!extents || !info)
            return std::nullopt;
        const QRegularExpressionMatch sides =
            QRegularExpression(u"= (\\d+), (\\d+), (\\d+), (\\d+)"_s).match(QString::fromLatin1(*extents));
        if (!sides.hasMatch())
            return std::nullopt;
        const auto field = [&info](const char* name) {
            const QRegularExpressionMatch found =
                QRegularExpression(QString::fromLatin1(name) + u":\\s+(-?\\d+)"_s).match(QString::fromLatin1(*info));
            return found.hasMatch() ? found.captured(1).toInt() : 0;
        };
        const QRect client(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                           field("Height"));
        return client.marginsAdded(QMargins(sides.captured(1).toInt(), sides.captured(3).toInt(),
                                            sides.captured(2).toInt(), sides.captured(4).toInt()));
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
