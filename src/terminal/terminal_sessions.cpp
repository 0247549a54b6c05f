#include "terminal/terminal_sessions.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

TerminalSessions::TerminalSessions(QObject* parent) : QObject(parent) {}

TerminalSessions& TerminalSessions::shared()
{
    static QPointer<TerminalSessions> registry;
    if (!registry)
        registry = new TerminalSessions(QCoreApplication::instance());
    return *registry;
}

QList<ShellSession*> TerminalSessions::sessions(const QString& checkout) const
{
    return m_byCheckout.value(checkout);
}

ShellSession* TerminalSessions::open(const QString& checkout, std::optional<QString> command)
{
    const int number = ++m_opened[checkout];
    auto* session = new ShellSession(checkout, number, std::move(command), this);
    session->onExit = [registry = QPointer(this), session = QPointer(session)] {
        if (registry && session)
            registry->remove(session);
    };
    m_byCheckout[checkout].append(session);
    m_active.insert(checkout, session->id());
    session->start();
    Q_EMIT changed(checkout);
    return session;
}

ShellSession* TerminalSessions::activeSession(const QString& checkout) const
{
    const QList<ShellSession*> list = m_byCheckout.value(checkout);
    if (list.isEmpty())
        return nullptr;
    const QUuid active = m_active.value(checkout);
    for (ShellSession* session : list)
        if (session->id() == active)
            return session;
    return list.last();
}

void TerminalSessions::select(ShellSession* session)
{
    if (m_active.value(session->checkout()) == session->id())
        return;
    m_active.insert(session->checkout(), session->id());
    Q_EMIT changed(session->checkout());
}

void TerminalSessions::remove(ShellSession* session)
{
    // Found by identity before anything of it is read: a session removed
    // once may be gone by the time it is removed again.
    const auto holds = [session](const QList<ShellSession*>& list) { return list.contains(session); };
    const auto found = std::ranges::find_if(m_byCheckout, holds);
    if (found == m_byCheckout.end())
        return;
    const QString checkout = found.key();
    const qsizetype index = found->indexOf(session);
    found->removeAt(index);
    const auto mark = m_active.find(checkout);
    if (mark != m_active.end() && *mark == session->id()) {
        if (found->isEmpty())
            m_active.erase(mark);
        else
            *mark = found->at(std::min(index, found->size() - 1))->id();
    }
    session->deleteLater();
    Q_EMIT changed(checkout);
}

void TerminalSessions::close(ShellSession* session)
{
    session->end();
    remove(session);
}

qsizetype TerminalSessions::runningPrograms() const
{
    qsizetype running = 0;
    for (const QList<ShellSession*>& list : m_byCheckout)
        running += std::ranges::count_if(
            list, [](ShellSession* session) { return session->terminal().process().runsForegroundJob(); });
    return running;
}

#include "moc_terminal_sessions.cpp"
