#include "app/updates.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace {

constexpr int timeoutMilliseconds = 30'000;
constexpr qint64 maxFeedBytes = 64 * 1024;

} // namespace

Updates::Updates(Defaults& defaults, bool underTestHost, QObject* parent) : QObject(parent)
{
    if (underTestHost)
        return;
    feed_ = feedAddress(defaults.stringValue(DefaultsKeys::updateFeed).value_or(QString()));
    if (!feed_)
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
    const QJsonDocument document = QJsonDocument::fromJson(feed);
    const QJsonValue version = document.object().value(QStringLiteral("version"));
    const QVersionNumber offered = QVersionNumber::fromString(version.toString());
    if (!document.isObject() || !version.isString() || offered.isNull())
        return std::unexpected(QStringLiteral("the feed names no version"));
    return Found{offered > running ? Outcome::newer : Outcome::upToDate, offered};
}

void Updates::setCanCheck(bool value)
{
    if (canCheck_ == value)
        return;
    canCheck_ = value;
    Q_EMIT canCheckChanged();
}

void Updates::check()
{
    if (!canCheck_)
        return;
    setCanCheck(false);
    QNetworkRequest request(*feed_);
    request.setTransferTimeout(timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        setCanCheck(true);
        if (reply->error() != QNetworkReply::NoError) {
            qCCritical(lcUpdates, "Update check failed: %s", qPrintable(reply->errorString()));
            return;
        }
        auto found = read(reply->read(maxFeedBytes), QVersionNumber::fromString(QStringLiteral(TAVRIN_VERSION)));
        if (!found) {
            qCCritical(lcUpdates, "Update check failed: %s", qPrintable(found.error()));
            return;
        }
        Q_EMIT checked(*found);
    });
}
