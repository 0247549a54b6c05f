#include "time/time_export.h"

#include "model/time_entry.h"
#include "platform/calendar.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

#include <algorithm>

namespace TimeExport {

QString csv(const QList<TimeEntry*>& entries, const QDateTime& now, const Calendar& calendar)
{
    const QTimeZone zone = zoneOf(calendar);
    // Each entry's start is read once: it walks the entry's runs.
    QList<std::pair<QDateTime, const TimeEntry*>> ordered;
    ordered.reserve(entries.size());
    for (const TimeEntry* entry : entries)
        ordered.append({entry->startedAt(), entry});
    std::ranges::stable_sort(ordered, {}, &std::pair<QDateTime, const TimeEntry*>::first);
    QString text = QStringLiteral("Project,Start,Hours,Note\n");
    text.reserve(text.size() + ordered.size() * 64);
    for (const auto& [started, entry] : ordered) {
        const QString project = entry->projectTitle();
        text += field(project.isEmpty() ? QStringLiteral("Deleted project") : project);
        text += u',';
        text += field(startText(started, zone));
        text += u',';
        text += QString::asprintf("%.2f", entry->seconds(now) / 3600);
        text += u',';
        text += field(entry->note());
        text += u'\n';
    }
    return text;
}

QString field(const QString& text)
{
    static constexpr QStringView formulaStarts = u"=+-@\t\r";
    const QString guarded = !text.isEmpty() && formulaStarts.contains(text.front()) ? u'\'' + text : text;
    if (!guarded.contains(u',') && !guarded.contains(u'"') && !guarded.contains(u'\n'))
        return guarded;
    QString quoted = guarded;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString startText(const QDateTime& date, const QTimeZone& zone)
{
    const QDateTime local = date.toTimeZone(zone);
    const QDate day = local.date();
    const QTime time = local.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(), day.day(), time.hour(),
                             time.minute(), time.second());
}

QTimeZone zoneOf(const Calendar& calendar)
{
    return QTimeZone(calendar.timeZoneId().toUtf8());
}

std::expected<void, FileError> write(const QString& path, const QString& text)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::unexpected(FileError(
            path, QStringLiteral("Could not save the time entries to %1: %2.").arg(path, file.errorString())));
    return {};
}

void save(QWidget* parent, const QString& text, const QString& suggestedName)
{
    QFileDialog dialog(parent, QStringLiteral("Export CSV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Comma-separated values (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (auto written = write(dialog.selectedFiles().constFirst(), text); !written)
        QMessageBox::warning(parent, QStringLiteral("Export CSV"), written.error().message());
}

} // namespace TimeExport
