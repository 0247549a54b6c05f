#include "app/updates.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/http_transport.h"
#include "platform/json_reader.h"
#include "platform/log.h"

#include <QJsonObject>

namespace {

constexpr std::chrono::milliseconds timeout = std::chrono::seconds(30);
constexpr qint64 maxFeedBytes = 64 * 1024;

} // namespace

Updates::Updates(Defaults& defaults, HTTPTransport& transport, StartupHost host, QObject* parent)
    : QObject(parent), m_transport(transport)
{
    if (host == StartupHost::testHost)
        return;
    m_feed = feedAddress(defaults.stringValue(DefaultsKeys::updateFeed).value_or(QString()));
    if (!m_feed)
        return;
    setCanCheck(true);
    check();
}

std::optional<QUrl> Updates::feedAddress(const QString& setting)
{
    const QUrl url(setting, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::expected<Updates::Found, QString> Updates::read(const QByteArray& feed, const QVersionNumber& running)
{
    const QJsonValue version = JsonReader::object(feed).value_or(QJsonObject()).value(QStringLiteral("version"));
    const QVersionNumber offered = QVersionNumber::fromString(version.toString());
    if (!version.isString() || offered.isNull())
        return std::unexpected(QStringLiteral("the feed names no version"));
    return Found{offered > running ? Outcome::newer : Outcome::upToDate, offered};
}

std::expected<Updates::Found, QString>
Updates::verdict(const std::expected<HTTPTransport::Response, TransportError>& answer)
{
    if (!answer)
        return std::unexpected(answer.error().message());
    if (answer->status < 200 || answer->status > 299)
        return std::unexpected(QStringLiteral("the feed answered %1").arg(answer->status));
    return read(answer->body, QVersionNumber::fromString(QStringLiteral(TAVRIN_VERSION)));
}

void Updates::setCanCheck(bool value)
{
    if (m_canCheck == value)
        return;
    m_canCheck = value;
}

void Updates::check()
{
    if (!m_canCheck)
        return;
    setCanCheck(false);
    m_transport.send({.url = *m_feed, .timeout = timeout, .bodyLimit = maxFeedBytes}, this,
                    [this](std::expected<HTTPTransport::Response, TransportError> answer) {
                        setCanCheck(true);
                        const auto found = verdict(answer);
                        if (!found) {
                            qCCritical(lcUpdates, "Update check failed: %s", qPrintable(found.error()));
                            return;
                        }
                        Q_EMIT checked(*found);
                    });
}

#include "moc_updates.cpp"
