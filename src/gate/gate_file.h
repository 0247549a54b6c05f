#pragma once

#include "forge/changed_file.h"

#include <QList>
#include <QString>

// One changed file as the gate reads it.
struct GateFile {
    // The read key: the forge's content key followed by the path. Marking the
    // file read records this key.
    QString id;
    QString path;
    qint64 additions = 0;
    qint64 deletions = 0;
    ChangedFile::Availability availability;
    // The name marks a binary file, which has no patch to show.
    bool looksBinary = false;
    // The key is derived from the content, so an unchanged file keeps it when
    // the branch moves; only such a file's read carries over to a new head.
    bool namesContent = false;

    // The forge's files in the forge's order.
    static QList<GateFile> fromChangedFiles(const QList<ChangedFile>& files);
    // Whether a forge key is a content hash: a GitLab diff digest, or a blob
    // object id of 40 or 64 hexadecimal digits.
    static bool keyNamesContent(const QString& sha);
    // Whether the last component's extension, in any letter case, is one of
    // the binary kinds.
    static bool pathLooksBinary(const QString& path);

    // The last two components of the path, empty ones dropped.
    QString shortPath() const { return shortPathOf(path); }
    static QString shortPathOf(const QString& path);

    friend bool operator==(const GateFile&, const GateFile&) = default;
};
