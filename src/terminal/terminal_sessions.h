#pragma once

#include "terminal/shell_session.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

// The shells of every checkout, in the order they were opened, which one is in
// front, and how many each checkout ever opened (their numbers). One registry
// serves the whole app, so every window on a checkout shows the same shells;
// a shell leaves it when its program ends or its tab is closed. Paths are
// compared as plain text.
class TerminalSessions : public QObject {
    Q_OBJECT

public:
    explicit TerminalSessions(QObject* parent = nullptr);

    // The app's one registry, made on first use and owned by the application.
    static TerminalSessions& shared();

    QList<ShellSession*> sessions(const QString& checkout) const;
    // Opens a shell in the checkout, numbered after every shell it had, and
    // puts it in front.
    ShellSession* open(const QString& checkout, std::optional<QString> command = std::nullopt);
    // The session marked in front; the last one when the mark names a session
    // that is gone; none when the checkout has no shells.
    ShellSession* activeSession(const QString& checkout) const;
    void select(ShellSession* session);
    // Takes the session out (its process is not ended here) and lets it go
    // once the current event is done; the front mark moves to the session now
    // in its place, or to the new last one.
    void remove(ShellSession* session);
    // Ends the shell and removes it, as its tab's close mark does.
    void close(ShellSession* session);
    // How many shells, of every checkout, run a program in front: the ones
    // whose end would cut a command short. A shell at its prompt, or with
    // jobs only in the background, is not counted.
    qsizetype runningPrograms() const;

Q_SIGNALS:
    // The shells of the checkout, their order or the front one changed.
    void changed(const QString& checkout);

private:
    QHash<QString, QList<ShellSession*>> m_byCheckout;
    QHash<QString, QUuid> m_active;
    QHash<QString, int> m_opened;
};
