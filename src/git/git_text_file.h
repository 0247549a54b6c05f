#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The whole file decoded as UTF-8; absent when it cannot be read or is not
// valid UTF-8. For git's small text files (HEAD, refs, config, "gitdir").
std::optional<QString> readUtf8File(const QString& path);

// The text without spaces and tabs at either end (line ends are kept).
QString trimmedOfSpacesAndTabs(QStringView text);

// `path` standardized ("." and ".." segments removed, symbolic links left as
// they are), taken relative to the folder `base` unless it is absolute.
QString resolvedPath(const QString& base, const QString& path);
