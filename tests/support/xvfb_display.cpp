#include "support/xvfb_display.h"

#include "support/program_output.h"
#include "support/wait_until.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// An X window dump of a true-colour screen, as xwd writes it, as an image; a
// null image for any other form.
QImage readWindowDump(const QByteArray& dump)
{
    const auto field = [&dump](int index) {
        return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(dump.constData()) + 4 * index);
    };
    if (dump.size() < 100)
        return {};
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                  bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * 12;
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || byteOrder != 0 ||
        dump.size() < start + qsizetype(bytesPerLine) * height)
        return {};
    // Pixels in least significant byte first: blue, green, red.
    const int step = int(bitsPerPixel / 8);
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (int y = 0; y < int(height); ++y) {
        const auto* line = reinterpret_cast<const uchar*>(dump.constData() + start + qsizetype(y) * bytesPerLine);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < int(width); ++x)
            out[x] = qRgb(line[x * step + 2], line[x * step + 1], line[x * step]);
    }
    return image;
}

} // namespace

XvfbDisplay::~XvfbDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(10'000);
    }
}

void XvfbDisplay::end()
{
    m_server.kill();
    m_server.waitForFinished(10'000);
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

QImage XvfbDisplay::grab(const QString& window) const
{
    QTemporaryDir dumps;
    const QString path = dumps.filePath(u"screen.xwd"_s);
    const QStringList which = window.isEmpty() ? QStringList{u"-root"_s} : QStringList{u"-id"_s, window};
    if (!output(u"xwd"_s, which + QStringList{u"-silent"_s, u"-out"_s, path}, environment()))
        return {};
    QFile dump(path);
    if (!dump.open(QIODevice::ReadOnly))
        return {};
    return readWindowDump(dump.readAll());
}
