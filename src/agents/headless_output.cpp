// The way back from a headless agent: its standard output cut into lines and
// acted on, its standard error kept for the last words, its end.
#include "agents/headless_sessions.h"

using namespace Qt::StringLiterals;

void HeadlessSessions::handleOutput(const QByteArray& bytes, const QString& id)
{
    HeadlessSession* session = find(id);
    if (!session || bytes.isEmpty())
        return;
    session->lastHeard = QDateTime::currentDateTimeUtc();
    session->unread.append(bytes);
    qsizetype start = 0;
    for (qsizetype end = session->unread.indexOf('\n', session->scanned); end >= 0;
         end = session->unread.indexOf('\n', start)) {
        const QByteArrayView line = QByteArrayView(session->unread).sliced(start, end - start);
        start = end + 1;
        for (const AgentEvent& event : session->stream.handle(line)) {
            // Acting can end the session's process but never removes the
            // session, so `session` stays valid for the whole read.
            act(event, *session);
        }
    }
    session->unread.remove(0, start);
    session->scanned = session->unread.size();
}

void HeadlessSessions::act(const AgentEvent& event, HeadlessSession& session)
{
    if (event.kind == AgentEvent::Kind::status && event.status) {
        switch (*event.status) {
        case AgentSessionStatus::idle:
            session.finishedTurn = true;
            setStatus(AgentSessionStatus::idle, session);
            return;
        case AgentSessionStatus::waiting:
            // An ask answered at once leaves nothing to wait for.
            if (!session.stream.asking.isEmpty())
                setStatus(AgentSessionStatus::waiting, session);
            return;
        case AgentSessionStatus::working:
        case AgentSessionStatus::ended:
            setStatus(*event.status, session);
            return;
        }
    }
    if (event.kind == AgentEvent::Kind::ask && !event.questions && event.request && session.deskTurn &&
        m_host.commands(session.checkout) == CommandsAllowed::Commands::runWithoutAsking) {
        if (const std::optional<QByteArray> line = session.stream.respond(*event.request, true, std::nullopt)) {
            write(*line, session);
            return;
        }
    }
    pushed(event, session);
}

void HeadlessSessions::handleErrors(const QByteArray& bytes, const QString& id)
{
    HeadlessSession* session = find(id);
    if (!session)
        return;
    session->errors.append(bytes);
    if (session->errors.size() > HeadlessSession::errorLimit)
        session->errors.remove(0, session->errors.size() - HeadlessSession::errorLimit);
}

void HeadlessSessions::handleExit(const QString& id, int status)
{
    HeadlessSession* session = find(id);
    if (!session || !session->process)
        return;
    session->process.release()->deleteLater();
    // Nobody is left to take the answer of a request still open: the chat
    // goes back to the composer, and the next message starts the agent anew.
    session->stream.asking.clear();
    if (status != 0 && status != 15 && !session->finishedTurn) {
        QString text;
        if (status == 127) {
            text = u"Tavrin couldn't find `claude` on this computer."_s;
        } else {
            const QList<QByteArray> lines = session->errors.split('\n');
            QStringList last;
            for (auto line = lines.crbegin(); line != lines.crend() && last.size() < 3; ++line)
                if (!line->isEmpty())
                    last.prepend(QString::fromUtf8(*line));
            text = last.isEmpty() ? u"Claude stopped (exit %1)."_s.arg(status) : last.join(u'\n');
        }
        pushed(AgentEvent{.kind = AgentEvent::Kind::note, .text = text}, *session);
    }
    setStatus(AgentSessionStatus::ended, *session);
}
