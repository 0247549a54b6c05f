#include "time/time_export.h"

#include "model/time_entry.h"
#include "platform/atomic_write_batch.h"
#include "platform/calendar.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

// Hours with two decimals, as QString::asprintf's "%.2f" writes them, without
// its format parser. Both round the exact binary value, but on an exact half
// (a multiple of 1/8 hour, say) the formatter rounds up where std::to_chars
// goes to the even digit: those, signs and figures too long for the buffer
// take the formatter.
void appendHours(QString& text, double hours)
{
    const double scaled = hours * 200;
    const bool half = std::fma(hours, 200, -scaled) == 0 && std::floor(scaled) == scaled && std::fmod(scaled, 2) != 0;
    char digits[32];
    if (hours >= 0 && !std::signbit(hours) && hours < 1e15 && !half) {
        const auto [end, error] =
            std::to_chars(std::begin(digits), std::end(digits), hours, std::chars_format::fixed, 2);
        if (error == std::errc()) {
            text += QLatin1StringView(digits, end);
            return;
        }
    }
    text += QString::asprintf("%.2f", hours);
}

} // namespace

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
        appendHours(text, entry->seconds(now) / 3600);
        text += u',';
        text += field(entry->note());
        text += u'\n';
    }
    return text;
}

QString field(const QString& text)
{
    static constexpr QStringView formulaStarts = u"=+-@\t\r";
    static constexpr QStringView partEnds = u",;\t\r\n";
    // A separator right after a part's end starts a part of its own, which
    // the next character is checked for.
    static constexpr QStringView formulaStartsAfterEnd = formulaStarts.first(4);
    QString guarded;
    guarded.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i == 0 ? formulaStarts.contains(c) : partEnds.contains(text[i - 1]) && formulaStartsAfterEnd.contains(c))
            guarded += u'\'';
        guarded += c;
    }
    // A carriage return alone also ends a row for readers that follow the
    // comma-separated values standard, so it is quoted like a line feed.
    static constexpr QStringView needsQuotes = u",\"\n\r";
    if (std::ranges::none_of(guarded, [](QChar c) { return needsQuotes.contains(c); }))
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
    // The digits go straight into place: an export writes one start per entry,
    // and the general formatter cost more than the rest of the line. Years
    // beyond four digits, and dates that are not valid, take the formatter.
    if (!local.isValid() || day.year() < 0 || day.year() > 9999)
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(), day.day(), time.hour(),
                                 time.minute(), time.second());
    char16_t text[] = u"0000-00-00 00:00:00";
    const auto put = [&text](int at, int width, int value) {
        for (int i = at + width - 1; i >= at; --i, value /= 10)
            text[i] = char16_t(u'0' + value % 10);
    };
    put(0, 4, day.year());
    put(5, 2, day.month());
    put(8, 2, day.day());
    put(11, 2, time.hour());
    put(14, 2, time.minute());
    put(17, 2, time.second());
    return QString(reinterpret_cast<const QChar*>(text), std::size(text) - 1);
}

QTimeZone zoneOf(const Calendar& calendar)
{
    return QTimeZone(calendar.timeZoneId().toUtf8());
}

std::expected<void, FileError> write(const QString& path, const QString& text)
{
    if (auto replaced = AtomicWriteBatch::replace(QFile::encodeName(path), text.toUtf8()); !replaced)
        return std::unexpected(FileError(
            path, QStringLiteral("Could not save the time entries to %1: %2.").arg(path, replaced.error())));
    return {};
}

} // namespace TimeExport
