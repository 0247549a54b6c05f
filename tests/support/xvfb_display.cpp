#include "support/xvfb_display.h"

#include "support/program_output.h"
#include "support/wait_until.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

XvfbDisplay::~XvfbDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(10'000);
    }
}

std::expected<void, QString> XvfbDisplay::start(QSize screen)
{
    for (const QString& tool : {u"Xvfb"_s, u"xdotool"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return std::unexpected(tool + u" is missing"_s);
    // Xvfb picks a free display and names it on the descriptor given. It must
    // not reset when its last client leaves: a client connecting during a
    // reset is turned away, and short xdotool calls and relaunches of the app
    // leave it without clients again and again.
    m_server.start(u"Xvfb"_s,
                   {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                    u"%1x%2x24"_s.arg(screen.width()).arg(screen.height()), u"-nolisten"_s, u"tcp"_s, u"-noreset"_s});
    QByteArray number;
    waitUntil([&] {
        number += m_server.readAllStandardOutput();
        return number.contains('\n') || m_server.state() == QProcess::NotRunning;
    });
    if (!number.contains('\n'))
        return std::unexpected(u"Xvfb did not start: "_s + QString::fromLocal8Bit(m_server.readAllStandardError()));
    m_name = ":" + number.trimmed();
    // A display named free can still refuse its first clients while an
    // earlier test's server goes away.
    if (!waitUntil([&] { return output(u"xdotool"_s, {u"getdisplaygeometry"_s}, environment()).has_value(); }))
        return std::unexpected(u"nothing could connect to display "_s + QString::fromLatin1(m_name));
    return {};
}

QProcessEnvironment XvfbDisplay::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(m_name));
    return env;
}
