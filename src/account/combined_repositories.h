#pragma once

#include "forge/repository_summary.h"
#include "model/provider.h"
#include "stack/scan_repo.h"

#include <QList>

// The repository picker's list: what the provider's logins reach, then one
// packages-only entry for each repository of that provider that only the
// hosted account's linked accounts reach (full names compared without letter
// case), in the picker's order.
QList<RepositorySummary> combinedRepositories(QList<RepositorySummary> reachable, const QList<ScanRepo>& account,
                                              Provider provider);
