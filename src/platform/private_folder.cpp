#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

bool makePrivateFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    qsizetype next = 1; // skip the root's own "/"
    while (next <= absolute.size()) {
        qsizetype end = absolute.indexOf(u'/', next);
        if (end < 0)
            end = absolute.size();
        // EEXIST and the like are fine: the final check says whether it worked.
        ::mkdir(QFile::encodeName(absolute.left(end)).constData(), 0700);
        next = end + 1;
    }
    return QFileInfo(absolute).isDir();
}
