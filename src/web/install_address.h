#pragma once

#include <QString>
#include <QUrl>

#include <expected>

// The GitHub page that installs the account's app on the user's repositories,
// from the app's slug as the account's web API names it. The slug becomes a
// part of the path, so only letters, digits and "-" are taken: anything else
// (a "/", "..", "?", "#", "%") could turn the address into another page.
namespace InstallAddress {

std::expected<QUrl, QString> onGitHub(const QString& slug);

} // namespace InstallAddress
