#include "platform/defaults.h"

#include "platform/iso_date.h"
#include "platform/test_host.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>

namespace {

QString standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/com.brindlecove.Tavrin/settings.ini");
}

// The test-host suite lives in a folder made afresh for each process (QTemporaryDir
// makes it with mode 0700 under a random name), so it is empty when made and
// gone when the process ends. When no such folder can be made, the standard
// settings serve instead.
struct StandardDefaults {
    StandardDefaults()
        : folder(TestHost::isRunning() ? std::make_unique<QTemporaryDir>() : nullptr),
          defaults(folder && folder->isValid() ? folder->filePath(QStringLiteral("com.brindlecove.Tavrin.testhost.ini"))
                                               : standardFilePath())
    {}

    std::unique_ptr<QTemporaryDir> folder;
    Defaults defaults; // declared after the folder, so it is written out before the folder goes
};

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

Defaults::Defaults(const QString& filePath, QObject* parent)
    : QObject(parent), m_settings(filePath, QSettings::IniFormat)
{}

Defaults& Defaults::standard()
{
    static StandardDefaults standard;
    return standard.defaults;
}

QString Defaults::filePath() const
{
    return m_settings.fileName();
}

bool Defaults::contains(QAnyStringView key) const
{
    return m_settings.contains(key);
}

void Defaults::remove(QAnyStringView key)
{
    if (!m_settings.contains(key))
        return;
    m_settings.remove(key);
    Q_EMIT changed(key.toString());
}

std::optional<QString> Defaults::text(QAnyStringView key) const
{
    const QVariant value = m_settings.value(key);
    // Data is the one kind stored as bytes; it never reads as text.
    if (!value.isValid() || value.typeId() == QMetaType::QByteArray)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> Defaults::boolValue(QAnyStringView key) const
{
    const std::optional<QString> stored = text(key);
    if (!stored)
        return std::nullopt;
    if (stored->compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (stored->compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> value = number(*stored))
        return *value != 0;
    return std::nullopt;
}

std::optional<int> Defaults::intValue(QAnyStringView key) const
{
    const std::optional<double> value = doubleValue(key);
    if (!value)
        return std::nullopt;
    const double whole = std::trunc(*value);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(whole);
}

std::optional<double> Defaults::doubleValue(QAnyStringView key) const
{
    const std::optional<QString> stored = text(key);
    return stored ? number(*stored) : std::nullopt;
}

std::optional<QString> Defaults::stringValue(QAnyStringView key) const
{
    return text(key);
}

std::optional<QDateTime> Defaults::dateValue(QAnyStringView key) const
{
    const std::optional<QString> stored = text(key);
    if (!stored)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*stored, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

std::optional<QByteArray> Defaults::dataValue(QAnyStringView key) const
{
    const QVariant value = m_settings.value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

void Defaults::setBool(QAnyStringView key, bool value)
{
    store(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void Defaults::setInt(QAnyStringView key, int value)
{
    store(key, QString::number(value));
}

void Defaults::setDouble(QAnyStringView key, double value)
{
    store(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void Defaults::setString(QAnyStringView key, const QString& value)
{
    store(key, value);
}

void Defaults::setDate(QAnyStringView key, const QDateTime& value)
{
    store(key, isoMillis(value));
}

void Defaults::setData(QAnyStringView key, const QByteArray& value)
{
    store(key, value);
}

void Defaults::sync()
{
    m_settings.sync();
}

void Defaults::store(QAnyStringView key, const QVariant& value)
{
    const QVariant before = m_settings.value(key);
    m_settings.setValue(key, value);
    // Only text and bytes are ever stored, and the file gives back text for
    // text, so a plain comparison (which never equates text with bytes) tells
    // a change.
    if (before != value)
        Q_EMIT changed(key.toString());
}
