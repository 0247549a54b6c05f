#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class GitRepository;

// The settings git reads for one repository, from the files git reads and in
// its order, so a later file wins: the system file, the user's files, the
// repository's own "config" and, where the repository turns them on, its
// worktree's; then the settings of GIT_CONFIG_COUNT. A file's "include.path"
// and "includeIf.<condition>.path" settings bring in another file's settings
// where they stand, as git does; a condition on the remote urls looks at all
// of them, wherever they are set. Section and key names are matched as git
// matches them: letter case ignored, except in a subsection.
class GitConfig {
public:
    static GitConfig of(const GitRepository& repository);

    // Adds the settings of one config text after those already read. Its
    // includes are followed only where their paths are absolute and their
    // conditions need no repository.
    void add(QStringView text);

    // The last value of `key` ("core.autocrlf"; a subsection stays between,
    // "remote.origin.url"); a key given without "=" has the empty text.
    // Nothing when no file sets it.
    std::optional<QString> value(QStringView key) const;
    // `key` read as git reads a boolean ("true", "yes", "on", a number other
    // than 0, or a key without "="; their opposites and the empty text);
    // nothing when unset or not a boolean.
    std::optional<bool> flag(QStringView key) const;
    // The names of the subsections of `section` ("submodule") that set a
    // key, each once, in no particular order.
    QStringList subsections(QStringView section) const;

private:
    // What an include's condition is judged by.
    struct Repository {
        QString gitDir;
        std::optional<QString> branch;
        // Every remote url of the settings, which a "hasconfig:remote.*.url:"
        // condition looks at; absent while they are gathered, and such a
        // condition then holds, as git has it.
        std::optional<QStringList> remoteURLs;
    };
    // Where a config text comes from: its file (empty for none), the
    // repository it is read for (none when it is read alone) and how many
    // includes deep it lies.
    struct Source {
        QString file;
        const Repository* repository = nullptr;
        int depth = 0;
    };

    // The settings of the files git reads, in its order.
    static GitConfig read(const GitRepository& repository, const Repository& conditions);
    // Adds the settings of a file (nothing when it cannot be read) or text.
    void addFile(const QString& path, const Source& source);
    void addText(QStringView text, const Source& source);
    // Follows one include of `source` to the file `path`, when `condition`
    // (empty for a plain include) holds.
    void include(QStringView condition, const QString& path, const Source& source);
    bool holds(QStringView condition, const Source& source);

    // Keys in their matching form, to their last value; a key without "="
    // maps to a null text.
    QHash<QString, QString> m_values;
    // Every "remote.<name>.url" value, in the order read.
    QStringList m_remoteURLs;
    // Whether a "hasconfig:remote.*.url:" condition was met.
    bool m_asksRemoteURLs = false;
};
