#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The GitHub page that installs the account's app on the user's repositories,
// from the app's slug as the account's web API names it, on GitHub's web
// address. The slug becomes a part of the path, so only letters, digits and
// "-" are taken: anything else (a "/", "..", "?", "#", "%") could turn the
// address into another page, and gives no address at all.
namespace InstallAddress {

std::optional<QUrl> onGitHub(const QUrl& githubWeb, const QString& slug);

} // namespace InstallAddress
