#include "git/ancestor_folders.h"

void addAncestorFolders(QSet<QString>& folders, QString path)
{
    if (path.startsWith(u'/') || path.endsWith(u'/') || path.contains(QStringLiteral("//")))
        path = path.split(u'/', Qt::SkipEmptyParts).join(u'/');
    // Most are present, so each is looked up in place and copied only when
    // it is new.
    for (qsizetype cut = path.lastIndexOf(u'/'); cut > 0; cut = path.lastIndexOf(u'/', cut - 1)) {
        const QString folder = QString::fromRawData(path.constData(), cut);
        if (folders.contains(folder))
            return;
        folders.insert(QString(folder.constData(), cut));
    }
}
