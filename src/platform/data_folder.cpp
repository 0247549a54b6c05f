#include "platform/data_folder.h"

#include "platform/private_folder.h"

#include <QStandardPaths>

QString dataFolder()
{
    const QString folder = dataFolderLocation();
    makePrivateFolder(folder);
    return folder;
}

QString dataFolderLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/com.brindlecove.Tavrin");
}
