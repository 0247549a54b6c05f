#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

class GitRepository;

// The settings git reads for one repository, from the files git reads and in
// its order, so a later file wins: the system file, the user's files, the
// repository's own "config" and, where the repository turns them on, its
// worktree's; then the settings of GIT_CONFIG_COUNT. Include directives are
// not followed. Section and key names are matched as git matches them:
// letter case ignored, except in a subsection.
class GitConfig {
public:
    static GitConfig of(const GitRepository& repository);

    // Adds the settings of one config text after those already read.
    void add(QStringView text);

    // The last value of `key` ("core.autocrlf"; a subsection stays between,
    // "remote.origin.url"); a key given without "=" has the empty text.
    // Nothing when no file sets it.
    std::optional<QString> value(QStringView key) const;
    // `key` read as git reads a boolean ("true", "yes", "on", a number other
    // than 0, or a key without "="; their opposites and the empty text);
    // nothing when unset or not a boolean.
    std::optional<bool> flag(QStringView key) const;

private:
    // Keys in their matching form, to their last value; a key without "="
    // maps to a null text.
    QHash<QString, QString> m_values;
};
