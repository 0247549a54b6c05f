// The way back from a headless agent: its standard output cut into lines and
// acted on, its standard error kept for the last words, its end.
#include "agents/headless_sessions.h"

#include <utility>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

// Why a turn ended without its result: the agent's last words, when it said any.
QString exitNote(int status, const QByteArray& errors)
{
    if (status == 0)
        return u"Claude ended without answering."_s;
    if (status == 127)
        return u"Tavrin couldn't find `claude` on this computer."_s;
    const QList<QByteArray> lines = errors.split('\n');
    QStringList last;
    for (auto line = lines.crbegin(); line != lines.crend() && last.size() < 3; ++line)
        if (!line->isEmpty())
            last.prepend(QString::fromUtf8(*line));
    return last.isEmpty() ? u"Claude stopped (exit %1)."_s.arg(status) : last.join(u'\n');
}

} // namespace

void HeadlessSessions::noteTooLong(HeadlessSession& session)
{
    // The line was dropped as it came; the chat says something is missing.
    pushed(AgentEvent{.kind = AgentEvent::Kind::note, .text = u"A reply too long to show was left out."_s}, session);
}

void HeadlessSessions::handleOutput(const QByteArray& bytes, const QString& id)
{
    HeadlessSession* session = find(id);
    if (!session || bytes.isEmpty())
        return;
    session->lastHeard = QDateTime::currentDateTimeUtc();
    session->output.append(bytes);
    for (LineCutter::Next next = session->output.next(); !std::holds_alternative<LineCutter::Wanting>(next);
         next = session->output.next()) {
        const auto* line = std::get_if<LineCutter::Line>(&next);
        if (!line) {
            noteTooLong(*session);
            continue;
        }
        for (const AgentEvent& event : session->stream.handle(line->bytes)) {
            // Acting can end the session's process but never removes the
            // session, so `session` stays valid for the whole read.
            act(event, *session);
        }
        for (const QByteArray& reply : std::exchange(session->stream.replies, {}))
            write(reply, *session);
    }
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
        if (const std::optional<QByteArray> line =
                session.stream.respond(*event.request, Approval::allow, std::nullopt)) {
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

void HeadlessSessions::handleExit(const QString& id, ProcessExit exit)
{
    HeadlessSession* session = find(id);
    if (!session || !session->process)
        return;
    session->process.release()->deleteLater();
    if (std::holds_alternative<LineCutter::TooLong>(session->output.finish()))
        noteTooLong(*session);
    // Nobody is left to take the answer of a request still open: the chat
    // goes back to the composer, and the next message starts the agent anew.
    session->stream.asking.clear();
    // Asked to end, done with its turn, or ended by someone else (SIGTERM, or
    // an exit with its number): nothing is missing.
    const int status = exit.code();
    if (!session->ending && !session->finishedTurn && status != 15)
        pushed(AgentEvent{.kind = AgentEvent::Kind::note, .text = exitNote(status, session->errors)}, *session);
    setStatus(AgentSessionStatus::ended, *session);
}
