#include "platform/defaults.h"

#include "platform/defaults_file.h"
#include "platform/finite_number.h"
#include "platform/iso_date.h"
#include "platform/serial_pool.h"
#include "platform/test_host.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::optional<QJsonDocument> jsonDocument(const Defaults& defaults, QAnyStringView key)
{
    const std::optional<QByteArray> data = defaults.dataValue(key);
    return data ? std::optional(QJsonDocument::fromJson(*data)) : std::nullopt;
}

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

// QSettings guards every write of the file with "<file>.lock", which it holds
// under flock(2) while it writes. A lock file nobody holds was left by a
// process that died while writing: killed before it had put its process id in
// (an empty file), or under an id that is in use again, this very process's
// after a restart in a fresh process namespace. QSettings takes either for a
// live writer and waits 30 seconds for the lock to go stale; it is taken over
// at once instead, the way QLockFile itself removes a stale one.
void takeOverLeftLock(const QString& settingsFile)
{
    const QByteArray lock = QFile::encodeName(settingsFile + QStringLiteral(".lock"));
    const int fd = ::open(lock.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(lock.constData());
    ::close(fd);
}

// Settings files are written one after another on a thread of their own:
// each write syncs the file to the disk, which a busy disk makes slow.
QThreadPool& defaultsWriter()
{
    static SerialPool writer;
    return writer;
}

} // namespace

Defaults::Defaults(const QString& filePath, QObject* parent) : QObject(parent)
{
    takeOverLeftLock(QFileInfo(filePath).absoluteFilePath());
    m_file = DefaultsFile::of(filePath);
}

Defaults::~Defaults()
{
    m_file->write();
}

Defaults& Defaults::standard()
{
    static StandardDefaults standard;
    return standard.defaults;
}

QString Defaults::filePath() const
{
    return m_file->path();
}

bool Defaults::contains(QAnyStringView key) const
{
    return m_file->value(key.toString()).has_value();
}

void Defaults::remove(QAnyStringView key)
{
    if (!contains(key))
        return;
    m_file->remove(key.toString());
    writeSoon();
    Q_EMIT changed(key.toString());
}

std::optional<QString> Defaults::text(QAnyStringView key) const
{
    const QVariant value = m_file->value(key.toString()).value_or(QVariant());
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
    if (const std::optional<double> value = finiteNumber(*stored))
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
    return stored ? finiteNumber(*stored) : std::nullopt;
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
    const QVariant value = m_file->value(key.toString()).value_or(QVariant());
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QJsonObject> Defaults::objectValue(QAnyStringView key) const
{
    const std::optional<QJsonDocument> document = jsonDocument(*this, key);
    return document && document->isObject() ? std::optional(document->object()) : std::nullopt;
}

std::optional<QJsonArray> Defaults::arrayValue(QAnyStringView key) const
{
    const std::optional<QJsonDocument> document = jsonDocument(*this, key);
    return document && document->isArray() ? std::optional(document->array()) : std::nullopt;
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
    m_file->write();
}

void Defaults::store(QAnyStringView key, const QVariant& value)
{
    const std::optional<QVariant> before = m_file->set(key.toString(), value);
    writeSoon();
    // Only text and bytes are ever stored, and the file gives back text for
    // text, so a plain comparison (which never equates text with bytes) tells
    // a change.
    if (before != value)
        Q_EMIT changed(key.toString());
}

void Defaults::writeSoon()
{
    if (m_writeAsked.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_writeAsked = false;
            defaultsWriter().start([file = m_file] { file->write(); });
        },
        Qt::QueuedConnection);
}

#include "moc_defaults.cpp"
