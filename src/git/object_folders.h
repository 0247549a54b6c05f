#pragma once

#include <QString>
#include <QStringList>

// The folders a repository's objects are looked up in: its own objects
// folder, then the folders it borrows objects from, as a clone made with
// "--shared" or "--reference" does. Those are named one a line in
// "objects/info/alternates" (relative to the objects folder holding that
// file, "#" lines and blank lines skipped, a line starting with a quote read
// as a C-quoted path), each of which may name more in turn, five deep at
// most, and in GIT_ALTERNATE_OBJECT_DIRECTORIES (":"-separated, relative to
// the working tree).
struct ObjectFolders {
    // The own folder first; each folder once.
    QStringList found;
    // Folders named that do not exist, as they were named once resolved.
    QStringList missing;

    static ObjectFolders of(const QString& objects, const QString& workTree);
};
