/*
 * Keeps one ICU formatter per kind, text, locale and zone in a map that both public factories
 * reach through shared(). On a first request a localized text goes through the locale's pattern
 * generator, a fixed one is taken as written, and makeFormat adds the zone and the leniency. Two
 * locks are at work: one in shared() for the maps, and one in each formatter for the ICU object
 * that formatting and parsing change.
 */
#include "platform/date_template_formatter.h"

#include "platform/icu_bridge.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <tuple>

enum class DateTemplateFormatter::Kind { localized, fixed };

namespace {

// The pattern `dateTemplate` stands for in `locale`. ICU takes long to make
// a generator, so each locale's is kept for its next template; the caller
// holds the formatters' lock.
icu::UnicodeString localizedPattern(const QString& dateTemplate, const QString& localeName, const icu::Locale& locale)
{
    static std::map<QString, std::unique_ptr<icu::DateTimePatternGenerator>> generators;
    std::unique_ptr<icu::DateTimePatternGenerator>& generator = generators[localeName];
    UErrorCode status = U_ZERO_ERROR;
    if (!generator) {
        generator.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
        // An emptied slot lets the locale's next template try again; this one falls back to its
        // own letters as the pattern.
        if (U_FAILURE(status))
            generator.reset();
    }
    if (!generator)
        return toIcu(dateTemplate);
    const icu::UnicodeString best = generator->getBestPattern(toIcu(dateTemplate), status);
    return U_FAILURE(status) ? toIcu(dateTemplate) : best;
}

std::unique_ptr<icu::SimpleDateFormat> makeFormat(const icu::UnicodeString& pattern, const icu::Locale& locale,
                                                  const QString& timeZoneId)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    format->adoptTimeZone(icu::TimeZone::createTimeZone(toIcu(timeZoneId)));
    // Reading is strict about the text, but the calendar stays lenient: a day whose
    // midnight falls into a daylight-saving gap starts at its first existing moment.
    format->setLenient(false);
    // Has to follow setLenient, which sets the calendar's leniency too and would undo this.
    format->setCalendarLenient(true);
    return format;
}

} // namespace

const DateTemplateFormatter& DateTemplateFormatter::localized(const QString& dateTemplate, const QString& localeName,
                                                              const QString& timeZoneId)
{
    return shared(Kind::localized, dateTemplate, localeName, timeZoneId);
}

const DateTemplateFormatter& DateTemplateFormatter::fixed(const QString& pattern, const QString& localeName,
                                                          const QString& timeZoneId)
{
    return shared(Kind::fixed, pattern, localeName, timeZoneId);
}

const DateTemplateFormatter& DateTemplateFormatter::shared(Kind kind, const QString& text, const QString& localeName,
                                                           const QString& timeZoneId)
{
    using Key = std::tuple<Kind, QString, QString, QString>;
    static std::mutex mutex;
    static std::map<Key, std::unique_ptr<DateTemplateFormatter>> formatters;

    // Held while a formatter is built, so two threads asking for the same key get one object, and
    // localizedPattern's map is covered as well.
    const std::lock_guard lock(mutex);
    std::unique_ptr<DateTemplateFormatter>& slot = formatters[Key(kind, text, localeName, timeZoneId)];
    if (!slot) {
        const icu::Locale locale = icu::Locale::createCanonical(localeName.toUtf8().constData());
        const icu::UnicodeString pattern =
            kind == Kind::localized ? localizedPattern(text, localeName, locale) : toIcu(text);
        // A null format is stored like any other, so a failed key is not tried again.
        slot.reset(new DateTemplateFormatter(makeFormat(pattern, locale, timeZoneId)));
    }
    // Entries are never removed and the map holds pointers, so the reference outlives the lock.
    return *slot;
}

DateTemplateFormatter::DateTemplateFormatter(std::unique_ptr<icu::SimpleDateFormat> format)
    : m_format(std::move(format))
{}

// Defined here because the header only declares SimpleDateFormat, and unique_ptr needs the whole
// type to delete it.
DateTemplateFormatter::~DateTemplateFormatter() = default;

QString DateTemplateFormatter::pattern() const
{
    if (!m_format)
        return {};
    icu::UnicodeString pattern;
    return fromIcu(m_format->toPattern(pattern));
}

QString DateTemplateFormatter::format(const QDateTime& date) const
{
    if (!m_format || !date.isValid())
        return {};
    icu::UnicodeString text;
    const std::lock_guard lock(m_mutex);
    return fromIcu(m_format->format(toUDate(date), text));
}

std::optional<QDateTime> DateTemplateFormatter::parse(const QString& text) const
{
    if (!m_format)
        return std::nullopt;
    const icu::UnicodeString source = toIcu(text);
    icu::ParsePosition position(0);
    icu::UnicodeString written;
    const std::lock_guard lock(m_mutex);
    const UDate date = m_format->parse(source, position);
    // ICU stops quietly at text it has no field for: "2024-05-01x" read with "yyyy-MM-dd" ends at
    // index 10 of 11 and is refused.
    if (position.getErrorIndex() != -1 || position.getIndex() != source.length())
        return std::nullopt;
    // The lenient calendar would carry an impossible day such as 31 February
    // into March; only a text that the pattern writes back unchanged is a date.
    if (m_format->format(date, written) != source)
        return std::nullopt;
    return fromUDate(date);
}
