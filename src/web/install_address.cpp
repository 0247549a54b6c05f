#include "web/install_address.h"

#include <QRegularExpression>

namespace InstallAddress {

std::optional<QUrl> onGitHub(const QUrl& githubWeb, const QString& slug)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9-]+$"));
    if (!plain.match(slug).hasMatch() || githubWeb.host().isEmpty())
        return std::nullopt;
    QUrl address;
    address.setScheme(githubWeb.scheme());
    address.setHost(githubWeb.host());
    address.setPort(githubWeb.port());
    address.setPath(QStringLiteral("/apps/%1/installations/new").arg(slug));
    return address;
}

} // namespace InstallAddress
