#include "web/install_address.h"

#include <QRegularExpression>

namespace InstallAddress {

std::expected<QUrl, QString> onGitHub(const QString& slug)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9-]+$"));
    if (!plain.match(slug).hasMatch())
        return std::unexpected(QStringLiteral("The account named its GitHub app \"%1\", which is no app's name.")
                                   .arg(slug.left(60)));
    return QUrl(QStringLiteral("https://github.com/apps/%1/installations/new").arg(slug));
}

} // namespace InstallAddress
