#pragma once

#include "settings/file_kind.h"

#include <QHash>
#include <QString>

#include <optional>

class Defaults;

// Which application the desktop opens each kind of file with, making Tavrin
// the opener of kinds and giving them back. The application a type had before
// Tavrin took it is remembered under "formerDefaultApps" until the type is
// given back, so "Back to" always names the former opener. Every answer is read
// from the desktop afresh. Each action runs to its end before it returns, so
// two never interleave and neither loses the other's entries.
class DefaultOpeners {
public:
    // Tavrin's desktop file id, which the set-up installs.
    static constexpr char ownDesktopId[] = "com.brindlecove.Tavrin.desktop";

    explicit DefaultOpeners(Defaults& defaults, QString ownId = QString::fromLatin1(ownDesktopId));

    // Every content type of the kind opens in Tavrin; a kind the desktop knows
    // no type of does not.
    bool opensHere(const FileKind& kind) const;
    // The application that opens the kind now: its name, "No app", or
    // "Several apps" when the types differ.
    QString currentApp(const FileKind& kind) const;
    // The application to give the kind back to: the one recorded for its
    // types, when they name one and it is still installed.
    std::optional<QString> formerApp(const FileKind& kind) const;
    QHash<QString, QString> formerDefaultApps() const;

    // Both go on past a type the desktop refuses, and answer the message of
    // the last refusal, or none.
    std::optional<QString> makeDefault(const QList<FileKind>& kinds);
    std::optional<QString> giveBack(const FileKind& kind, const QString& app);

private:
    bool isThisApp(const std::optional<QString>& app) const;
    void store(const QHash<QString, QString>& former);

    Defaults& m_defaults;
    QString m_ownId;
};
