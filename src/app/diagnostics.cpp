/*
 * Builds the plain text a user can copy: report puts the version line, the time of copying and a
 * blank line above the lines recentLog picks from LogRing. recentLog filters by time and then by
 * count, and logLine turns each kept entry into text.
 */
#include "app/diagnostics.h"

#include <QFile>
#include <QLocale>
#include <QSysInfo>

namespace Diagnostics {
namespace {

QString levelWord(LogRing::Level level)
{
    switch (level) {
    case LogRing::Level::Debug:
        return QStringLiteral("debug");
    case LogRing::Level::Info:
        return QStringLiteral("info");
    case LogRing::Level::Notice:
        return QStringLiteral("notice");
    case LogRing::Level::Error:
        return QStringLiteral("ERROR");
    case LogRing::Level::Fault:
        return QStringLiteral("FAULT");
    }
    // Reached only by a value outside the listed levels; the log line then has no level word.
    return {};
}

std::optional<QString> firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 256 bytes; a blank line counts as no value, so versionLine adds no dangling
    // separator.
    const QString text = QString::fromUtf8(file.readLine(256)).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

QStringList recentLog(double seconds, const QDateTime& now)
{
    return recentLog(LogRing::lines(), seconds, now);
}

QStringList recentLog(const QList<LogRing::Line>& lines, double seconds, const QDateTime& now)
{
    // With 90 seconds the window starts 90,000 ms before now; a line logged at exactly that
    // instant is kept.
    const QDateTime from = now.addMSecs(qint64(-seconds * 1000));
    QStringList out;
    for (const LogRing::Line& line : lines) {
        if (line.time >= from)
            out.append(logLine(line));
    }
    if (out.isEmpty())
        return {QStringLiteral("Nothing logged in this run yet.")};
    // Dropping from the front keeps the end of the list: of 2,500 lines, the first 500 go.
    return out.size() > lineLimit ? out.sliced(out.size() - lineLimit) : out;
}

QString logLine(const LogRing::Line& line)
{
    return QLocale::system().toString(line.time.toLocalTime().time(), QStringLiteral("HH:mm:ss")) +
           QStringLiteral(" [") + line.category + QStringLiteral("] ") + levelWord(line.level) + u' ' + line.message;
}

std::optional<QString> machineModel()
{
    return firstLine(QStringLiteral("/sys/class/dmi/id/product_name"));
}

QString versionLine()
{
    // The system as it names itself (its os-release name) and the kernel under it.
    QString line = QStringLiteral("Tavrin ") + QStringLiteral(TAVRIN_VERSION) + QStringLiteral(" on ") +
                   QSysInfo::prettyProductName() + QStringLiteral(", ") + QSysInfo::kernelType() + u' ' +
                   QSysInfo::kernelVersion();
    if (const std::optional<QString> model = machineModel())
        line += QStringLiteral(" \u00B7 ") + *model;
    return line;
}

QString report(double seconds)
{
    // Read once, so the copy time and the log window count from the same instant.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList lines{versionLine(),
                      QStringLiteral("Copied ") + QLocale::system().toString(now.toLocalTime(), QLocale::ShortFormat),
                      QString()};
    lines += recentLog(seconds, now);
    return lines.join(u'\n');
}

} // namespace Diagnostics
