#include "platform/home_shortened.h"

#include <QDir>

QString homeShortened(const QString& folder)
{
    const QString home = QDir::homePath();
    if (folder == home)
        return QStringLiteral("~");
    if (folder.startsWith(home + u'/'))
        return u'~' + folder.sliced(home.size());
    return folder;
}
