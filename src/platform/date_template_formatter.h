#pragma once

#include <QDateTime>
#include <QString>

#include <unicode/uversion.h>

#include <memory>
#include <mutex>
#include <optional>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

// A date formatter for one locale and one time zone. It is made either from a
// template of fields ("MMMd", "EEE"), which the locale turns into its own pattern
// so that the order of month, day and weekday follows the locale, or from a fixed
// pattern ("yyyy-MM-dd") that is used as written.
//
// Formatters are shared: one per kind, text, locale and time zone, made on first
// use and kept for the life of the process. They may be used from any thread.
class DateTemplateFormatter {
public:
    static const DateTemplateFormatter& localized(const QString& dateTemplate, const QString& localeName,
                                                  const QString& timeZoneId);
    static const DateTemplateFormatter& fixed(const QString& pattern, const QString& localeName,
                                              const QString& timeZoneId);

    DateTemplateFormatter(const DateTemplateFormatter&) = delete;
    DateTemplateFormatter& operator=(const DateTemplateFormatter&) = delete;
    ~DateTemplateFormatter();

    // The pattern in use, after the locale has resolved a template.
    QString pattern() const;
    QString format(const QDateTime& date) const;
    // Reads a text that the pattern writes exactly; for a pattern without time
    // fields the result is the start of that day in the formatter's time zone.
    std::optional<QDateTime> parse(const QString& text) const;

private:
    enum class Kind;
    static const DateTemplateFormatter& shared(Kind kind, const QString& text, const QString& localeName,
                                               const QString& timeZoneId);
    explicit DateTemplateFormatter(std::unique_ptr<icu::SimpleDateFormat> format);

    // ICU's formatters change their own calendar while they work. Null only when
    // ICU could not make the formatter; it then writes and reads nothing.
    mutable std::mutex m_mutex;
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};
