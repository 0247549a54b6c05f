#pragma once

#include <QStringList>

// The names of the keychain items of one service, as the Secret Service on
// the session bus lists them (the items the keychain layer writes carry the
// service as "server" and the name as "user"). Items of other services are
// not listed, nor secrets read. An empty list when there is no Secret
// Service or it refuses.
QStringList secretServiceAccounts(const QString& service);
