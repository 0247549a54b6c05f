#pragma once

#include "terminal/terminal.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

// One of a checkout's own terminals: the user's login shell, started in the
// checkout's folder. It belongs to the checkout's path, not to a window, and
// runs until its program ends or its tab is closed.
class ShellSession : public QObject {
    Q_OBJECT

public:
    // A session numbered `number` among its checkout's; with a command the
    // shell runs it instead of an interactive session.
    ShellSession(QString checkout, int number, std::optional<QString> command = std::nullopt,
                 QObject* parent = nullptr);

    QUuid id() const { return m_id; }
    const QString& checkout() const { return m_checkout; }
    const QString& title() const { return m_title; }
    Terminal& terminal() { return m_terminal; }
    const std::optional<QString>& command() const { return m_command; }
    // Called once the shell ended; the registry sets it, closing a tab clears it.
    std::function<void()> onExit;

    // Starts the login shell: "-l", or "-l -c <command>", in the terminal
    // environment, in the checkout's folder.
    void start();
    // Ends the shell: its terminal closes and it gets SIGTERM; no onExit.
    void end();

    // The last part of the shell's path and the number: "bash 1".
    static QString firstTitle(const QString& shell, int number);

Q_SIGNALS:
    void titleChanged();

private:
    void setTitle(const QString& reported);

    QUuid m_id;
    QString m_checkout;
    QString m_title;
    std::optional<QString> m_command;
    Terminal m_terminal;
};
