#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace MacLink {

// The command that runs a checkout's development server: its package
// manager and what follows it. Chosen from "package.json"'s "dev" script and
// the lockfiles beside it, with the flags that make the common web servers
// listen on `host` rather than only on the loopback.
struct DevPlan {
    QString tool;
    QStringList arguments;

    bool operator==(const DevPlan&) const = default;

    // The tool and its arguments joined by single spaces, as the phone shows it.
    QString command() const;
    // The shell line that replaces the shell with the tool, every word
    // single-quoted so nothing in it is read by the shell.
    QString shellLine() const;

    // The plan for the package file's bytes, with the names of the lockfiles
    // present beside it; none when there is no non-blank "dev" script.
    static std::optional<DevPlan> read(const QByteArray& packageFile, const QSet<QString>& lockfiles,
                                       const QString& host);
    // The plan of the checkout at `folder`, read from its files.
    static std::optional<DevPlan> of(const QString& folder, const QString& host);

    // The script's words, lower-cased, split at spaces, "&" and ";".
    static QStringList commandWords(const QString& script);
    // The flags that move the script's server onto `host`; none for a
    // server this does not know.
    static QStringList hostArguments(const QString& script, const QString& host);
};

} // namespace MacLink
