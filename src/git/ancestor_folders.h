#pragma once

#include <QSet>
#include <QString>

// Adds every proper ancestor folder of the relative `path` to `folders`,
// components joined by "/" (empty components dropped), longest first, and
// stops at the first one already there: its ancestors are there too.
void addAncestorFolders(QSet<QString>& folders, QString path);
