/*
 * Joins the folder's name to Qt's generic data location and has the folder made before handing
 * back the path.
 */
#include "platform/data_folder.h"

#include "platform/private_folder.h"

#include <QStandardPaths>

QString dataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/com.brindlecove.Tavrin");
    makePrivateFolder(folder);
    return folder;
}
