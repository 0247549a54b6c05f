/*
 * Appends the app's folder name to the cache location, never to an empty one.
 */
#include "platform/cache_folder.h"

#include <QStandardPaths>

QString cacheFolder()
{
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return caches.isEmpty() ? QString() : caches + QStringLiteral("/com.brindlecove.Tavrin");
}
