#pragma once

#include <QString>

// Makes `path` and every missing folder above it with mode 0700, as the XDG base
// directory rules ask for folders an app creates under the user's data home.
// Returns whether `path` is a folder afterwards; folders that already exist are
// left as they are.
bool makePrivateFolder(const QString& path);
