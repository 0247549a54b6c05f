#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

// Writes `bytes` to `name` inside `folder` and answers the file's path. A
// folder that is not there (a temporary folder that could not be made, a path
// not known yet) fails the test and nothing is written, so a test never
// writes beside its folder or into the root of the file system.
inline QString writeInFolder(const QString& folder, const QString& name, const QByteArray& bytes)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ADD_FAILURE() << "there is no folder \"" << folder.toStdString() << "\" to write " << name.toStdString()
                      << " in";
        return {};
    }
    const QString path = folder + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << path.toStdString() << ": " << file.errorString().toStdString();
        return {};
    }
    return path;
}
