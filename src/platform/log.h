#pragma once

#include <QLoggingCategory>

// One logging category per area, all under "com.brindlecove.Tavrin", e.g.
// "com.brindlecove.Tavrin.store". LogRing keeps what they log for diagnostics.
//
// Levels: qCDebug is debug, qCInfo info, qCWarning the everyday level that
// diagnostics shows as "notice", qCCritical error. qCFatal is never used: it
// ends the process.
Q_DECLARE_LOGGING_CATEGORY(lcAgent)
Q_DECLARE_LOGGING_CATEGORY(lcHandoff)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcGithub)
Q_DECLARE_LOGGING_CATEGORY(lcDeploys)
Q_DECLARE_LOGGING_CATEGORY(lcNotify)
Q_DECLARE_LOGGING_CATEGORY(lcServices)
Q_DECLARE_LOGGING_CATEGORY(lcKeychain)
Q_DECLARE_LOGGING_CATEGORY(lcLsp)
Q_DECLARE_LOGGING_CATEGORY(lcRelay)
Q_DECLARE_LOGGING_CATEGORY(lcRealtime)
Q_DECLARE_LOGGING_CATEGORY(lcCloud)
Q_DECLARE_LOGGING_CATEGORY(lcPush)
Q_DECLARE_LOGGING_CATEGORY(lcSupabase)
Q_DECLARE_LOGGING_CATEGORY(lcTavrin)
Q_DECLARE_LOGGING_CATEGORY(lcAttachments)
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)
Q_DECLARE_LOGGING_CATEGORY(lcTools)
Q_DECLARE_LOGGING_CATEGORY(lcGit)
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcWeb)
