#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

// The names of the keychain items of one service, as the Secret Service on
// the session bus lists them (the items the keychain layer writes carry the
// service as "server" and the name as "user"). Items of other services are
// not listed, nor secrets read. An empty list when there is no Secret
// Service or it refuses. Answered on `context`'s thread without waiting,
// unless the context is gone by then: a Secret Service that never answers
// must not hold the thread that asks.
void secretServiceAccounts(const QString& service, const QObject* context, std::function<void(QStringList)> done);
