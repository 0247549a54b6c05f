#include "support/notification_daemon.h"

#include "support/program_output.h"
#include "support/wait_until.h"
#include "support/xvfb_display.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// No notification times out, as a test may look long after it was posted on
// a busy machine; a left click opens and closes it, as most desktops do.
constexpr QByteArrayView daemonSettings = R"([global]
    mouse_left_click = do_action, close_current
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
)";

// One field of a notification the daemon printed, as `name: 'value'`.
QString printedField(const QString& block, const QString& name)
{
    const QRegularExpression field(u"^\\t"_s + name + u": '(.*)'$"_s, QRegularExpression::MultilineOption);
    return field.match(block).captured(1);
}

// The process that holds the notification service's name on the test's
// bus; zero while none does.
qint64 serviceHolder()
{
    const QDBusReply<uint> holder =
        QDBusConnection::sessionBus().interface()->servicePid(u"org.freedesktop.Notifications"_s);
    return holder.isValid() ? holder.value() : 0;
}

} // namespace

NotificationDaemon::~NotificationDaemon()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    m_daemon.waitForFinished(10'000);
    // The next test on this bus finds the name free.
    waitUntil([] { return serviceHolder() == 0; });
}

std::expected<void, QString> NotificationDaemon::start(const XvfbDisplay& display)
{
    for (const QString& tool : {u"dunst"_s, u"dunstctl"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return std::unexpected(tool + u" is missing"_s);
    const QString settings = m_folder.filePath(u"dunstrc"_s);
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly) || file.write(daemonSettings.data(), daemonSettings.size()) < 0)
        return std::unexpected(u"could not write "_s + settings);
    file.close();
    m_environment = display.environment();
    m_daemon.setProcessEnvironment(m_environment);
    m_daemon.start(u"dunst"_s, {u"-print"_s, u"-config"_s, settings});
    const auto held = [this] { return serviceHolder() == m_daemon.processId(); };
    waitUntil([&] { return held() || m_daemon.state() == QProcess::NotRunning; });
    if (!held())
        return std::unexpected(u"dunst did not take the notification service: "_s +
                               QString::fromLocal8Bit(m_daemon.readAllStandardError()));
    return {};
}

QList<NotificationDaemon::Shown> NotificationDaemon::shown()
{
    m_printed += m_daemon.readAllStandardOutput();
    // Each notification prints as a block from "{" to "}" at the line's start.
    QList<Shown> shown;
    const QString printed = QString::fromUtf8(m_printed);
    static const QRegularExpression block(u"^\\{\\n(.*?)^\\}$"_s, QRegularExpression::MultilineOption |
                                                                      QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression action(u"^\\t\\t\"([^\"]*)\": "_s, QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match : block.globalMatch(printed)) {
        const QString text = match.captured(1);
        Shown one{.appName = printedField(text, u"appname"_s),
                  .summary = printedField(text, u"summary"_s),
                  .body = printedField(text, u"body"_s),
                  .actions = {}};
        for (const QRegularExpressionMatch& key : action.globalMatch(text))
            one.actions.append(key.captured(1));
        shown.append(one);
    }
    return shown;
}

std::expected<void, QString> NotificationDaemon::clickTheOneOnScreen()
{
    const auto displayed = [this] {
        return output(u"dunstctl"_s, {u"count"_s, u"displayed"_s}, m_environment).value_or("?").trimmed();
    };
    QByteArray windows;
    const bool one = waitUntil([&] {
        const auto found =
            output(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"^Dunst$"_s}, m_environment);
        windows = found.value_or(QByteArray()).trimmed();
        return displayed() == "1" && !windows.isEmpty() && !windows.contains('\n');
    });
    if (!one)
        return std::unexpected(u"the daemon displays %1 notifications in the windows [%2]"_s.arg(
            QString::fromLatin1(displayed()), QString::fromLatin1(windows)));
    // Its window holds that one notification alone, so its corner is on it.
    // With no window manager on the display, a window the app raised after
    // the notification showed lies over it: the click would land there, so
    // the notification comes to the top first, as a desktop keeps it. The
    // click closes it, so a next one shows alone again.
    const QString window = QString::fromLatin1(windows);
    if (!output(u"xdotool"_s,
                {u"windowraise"_s, window, u"mousemove"_s, u"--window"_s, window, u"10"_s, u"10"_s, u"click"_s, u"1"_s},
                m_environment))
        return std::unexpected(u"xdotool could not click the window "_s + window);
    if (!waitUntil([&] { return displayed() == "0"; }))
        return std::unexpected(u"the click left %1 notifications displayed"_s.arg(QString::fromLatin1(displayed())));
    return {};
}
