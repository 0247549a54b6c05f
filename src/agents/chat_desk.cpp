/*
 * Carries out what the user does at one checkout's chat, using the chat registry and the terminal
 * registry. Session and draft aren't held here but looked up by checkout each time, so they may
 * differ between two calls. A message goes from `send`, which has the pictures read, to `deliver`,
 * which continues the shown session, starts a new one or hands over to `continueFromTerminal`.
 * Failures end in `setProblem`, and views learn of new state through `changed`.
 */
#include "agents/chat_desk.h"

#include "agents/claude_sessions.h"
#include "agents/headless_sessions.h"
#include "agents/picture_attachment.h"
#include "git/git_repository.h"

#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

ChatDesk::ChatDesk(HeadlessSessions& chats, ClaudeSessions& terminals, std::optional<CommandsAllowed> grants,
                   QString checkout, QObject* parent)
    : QObject(parent), m_chats(chats), m_terminals(terminals), m_grants(grants), m_checkout(std::move(checkout))
{
    // Whether Stop is offered follows the shown session's status, which the
    // agent changes: a finished turn brings Send back.
    connect(&m_chats, &HeadlessSessions::recorded, this, [this](const AgentEvent& event) {
        if (event.kind == AgentEvent::Kind::status && session())
            Q_EMIT changed();
    });
}

const HeadlessSession* ChatDesk::session() const
{
    return m_chats.session(m_checkout);
}

QString ChatDesk::draft() const
{
    return m_chats.drafts().draft(m_checkout).text;
}

QStringList ChatDesk::attachments() const
{
    return m_chats.drafts().draft(m_checkout).attachments;
}

void ChatDesk::store(const QString& text, const QStringList& attachments)
{
    const ChatDraft next{text, attachments};
    // An unchanged draft emits nothing, so a view that writes its text back in answer to `changed`
    // doesn't go round in circles.
    if (next == m_chats.drafts().draft(m_checkout))
        return;
    m_chats.drafts().setDraft(m_checkout, next);
    Q_EMIT changed();
}

void ChatDesk::setDraft(const QString& draft)
{
    store(draft, attachments());
}

bool ChatDesk::canSend() const
{
    const ChatDraft shown = m_chats.drafts().draft(m_checkout);
    return !shown.text.trimmed().isEmpty() || !shown.attachments.isEmpty();
}

bool ChatDesk::offersStop() const
{
    const HeadlessSession* shown = session();
    // Text or a file in the draft takes precedence: while the agent works, Stop is offered only as
    // long as the draft is empty.
    return shown && shown->status == AgentSessionStatus::working && !canSend();
}

void ChatDesk::send()
{
    if (!canSend() || m_sending)
        return;
    // Set before the reading starts, so a second press of Send in the meantime can't deliver the
    // same message twice.
    m_sending = true;
    const QString text = draft().trimmed();
    PictureAttachment::readAll(this, attachments(), [this, text](QList<AgentAttachment> attachments) {
        // Cleared before delivery, so that a message that fails there can be sent again.
        m_sending = false;
        deliver(text, attachments);
    });
}

void ChatDesk::deliver(const QString& text, const QList<AgentAttachment>& attachments)
{
    // Looked up only now, as the shown session may have changed while the pictures were read.
    const HeadlessSession* shown = session();
    // The conversation went on in the terminal meanwhile: it is taken over
    // from there rather than forked.
    if (shown && !shown->isRunning() && shown->stream.claudeID &&
        m_chats.isInTerminal(*shown->stream.claudeID, m_checkout)) {
        continueFromTerminal(*shown->stream.claudeID, shown->title, text, attachments);
        return;
    }
    // Starts out as success, so the branch that starts a session has to set it only on failure.
    std::expected<void, HeadlessError> sent;
    if (shown) {
        sent = m_chats.sendMessage(shown->id, text, attachments, HeadlessSessions::Turn::desk);
    } else if (const auto started =
                   m_chats.start(text, std::nullopt, attachments, HeadlessSessions::Turn::desk, m_checkout)) {
        m_chats.setShown(m_checkout, *started);
    } else {
        sent = std::unexpected(started.error());
    }
    if (!sent) {
        setProblem(sent.error().message);
        return;
    }
    // Problem and draft are cleared only past the error return above, which is what keeps a failed
    // message for another try.
    m_problem.reset();
    store({}, {});
    Q_EMIT changed();
}

void ChatDesk::continueFromTerminal(const QString& conversation, const QString& title, const QString& text,
                                    const QList<AgentAttachment>& attachments)
{
    // The paths are remembered before the draft is emptied; `failed` needs them to put the message
    // back as it was.
    const QStringList kept = this->attachments();
    m_problem.reset();
    store({}, {});
    Q_EMIT changed();
    const auto failed = [this, text, kept](const QString& message) {
        store(text, kept);
        setProblem(message);
    };
    // The terminal's agent is stopped before the conversation is opened here, so that two agents
    // don't carry it on at once. The desk may be gone when the callback runs: `self` has to be
    // checked before `failed`, which holds a plain `this`.
    m_terminals.stop(m_checkout, [self = QPointer(this), conversation, title, text, attachments, failed] {
        if (!self)
            return;
        // The conversation has to be shown first, since `sendMessage` needs the id of the session
        // that `session()` then finds.
        if (auto shown = self->m_chats.show(conversation, title, self->m_checkout); !shown) {
            failed(shown.error().message);
            return;
        }
        const HeadlessSession* opened = self->session();
        if (!opened)
            return;
        if (auto sent = self->m_chats.sendMessage(opened->id, text, attachments, HeadlessSessions::Turn::desk); !sent)
            failed(sent.error().message);
    });
}

void ChatDesk::stop()
{
    const HeadlessSession* shown = session();
    if (!shown)
        return;
    if (auto stopped = m_chats.interrupt(shown->id); !stopped)
        setProblem(stopped.error().message);
}

void ChatDesk::attach(const QStringList& paths)
{
    // With a and b attached, adding b and c gives a, b, c: earlier files keep their place.
    QStringList files = attachments();
    for (const QString& path : paths)
        if (!files.contains(path))
            files << path;
    store(draft(), files);
}

void ChatDesk::detach(const QString& path)
{
    QStringList files = attachments();
    files.removeAll(path);
    store(draft(), files);
}

bool ChatDesk::dropFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            files << url.toLocalFile();
    // With no local file among the addresses the list is empty, and `store` then finds the draft
    // unchanged and stays silent.
    attach(files);
    return true;
}

std::optional<QString> ChatDesk::pastePicture(const QImage& image)
{
    // Attachments are paths, so the picture has to become a file before it can join the draft.
    const std::expected<QString, QString> saved = m_pictures.save(image);
    if (!saved) {
        setProblem(saved.error());
        return std::nullopt;
    }
    attach({*saved});
    return *saved;
}

void ChatDesk::answerApproval(const AgentEvent& ask, Approval approval)
{
    if (const HeadlessSession* shown = session())
        answer(shown->id, ask, approval, std::nullopt);
}

void ChatDesk::answerQuestion(const AgentEvent& ask, const std::optional<QMap<QString, QString>>& answers)
{
    // A skipped question is refused with answers, which the agent is told
    // as "not answered" rather than "denied".
    if (const HeadlessSession* shown = session())
        answer(shown->id, ask, answers ? Approval::allow : Approval::deny, answers.value_or(QMap<QString, QString>{}));
}

bool ChatDesk::answer(const QString& id, const AgentEvent& ask, Approval approval,
                      const std::optional<QMap<QString, QString>>& answers)
{
    // An ask without a request id has nothing that could be answered and counts as settled.
    if (!ask.request)
        return true;
    if (auto answered = m_chats.answer(id, *ask.request, approval, answers); !answered) {
        setProblem(answered.error().message);
        return false;
    }
    Q_EMIT changed();
    return true;
}

bool ChatDesk::allowedHere() const
{
    return m_grants && m_grants->commands(m_checkout) == CommandsAllowed::Commands::runWithoutAsking;
}

void ChatDesk::setAllowedHere(bool allowed)
{
    if (!m_grants)
        return;
    // The permission is stored first; if that fails, the waiting requests stay unanswered.
    if (auto stored = m_grants->set(
            allowed ? CommandsAllowed::Commands::runWithoutAsking : CommandsAllowed::Commands::ask, m_checkout);
        !stored) {
        setProblem(stored.error().message());
        return;
    }
    Q_EMIT changed();
    const HeadlessSession* shown = session();
    if (!allowed || !shown)
        return;
    // The id is copied because answering can change the registry's sessions; the loop body uses
    // the id and no longer `shown`.
    const QString id = shown->id;
    for (const AgentEvent& ask : shown->pendingAsks()) {
        // Questions want a choice from the user, which a permission to run commands doesn't give.
        if (ask.questions || !ask.request)
            continue;
        // The session may have gone after an earlier answer. Each remaining ask then sets the same
        // problem, which `setProblem` announces once.
        if (!m_chats.sessionWithID(id)) {
            setProblem(HeadlessSessions::unknownSession());
            continue;
        }
        answer(id, ask, Approval::allow, std::nullopt);
    }
}

QString ChatDesk::repositoryName(const QString& checkout)
{
    // A worktree of /src/app has the common folder /src/app/.git, which gives "app". A bare
    // repository at /srv/app.git keeps "app.git", and a folder that can't be opened as a
    // repository gives its own name.
    if (const auto repository = GitRepository::open(checkout)) {
        // The common git folder is the main checkout's ".git".
        const QFileInfo common((*repository)->commonDir());
        return common.fileName() == ".git"_L1 ? QFileInfo(common.path()).fileName() : common.fileName();
    }
    return QFileInfo(checkout).fileName();
}

void ChatDesk::setProblem(std::optional<QString> problem)
{
    // Setting the same problem again, or none where there is none, emits nothing.
    if (problem == m_problem)
        return;
    m_problem = std::move(problem);
    Q_EMIT changed();
}

#include "moc_chat_desk.cpp"
