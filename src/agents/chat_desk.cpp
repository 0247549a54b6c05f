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
}

const HeadlessSession* ChatDesk::session() const
{
    return m_chats.session(m_checkout);
}

void ChatDesk::setDraft(const QString& draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT changed();
}

bool ChatDesk::canSend() const
{
    return !m_draft.trimmed().isEmpty() || !m_attachments.isEmpty();
}

bool ChatDesk::offersStop() const
{
    const HeadlessSession* shown = session();
    return shown && shown->status == AgentSessionStatus::working && !canSend();
}

void ChatDesk::send()
{
    if (!canSend() || m_sending)
        return;
    m_sending = true;
    const QString text = m_draft.trimmed();
    PictureAttachment::readAll(this, m_attachments, [this, text](QList<AgentAttachment> attachments) {
        m_sending = false;
        deliver(text, attachments);
    });
}

void ChatDesk::deliver(const QString& text, const QList<AgentAttachment>& attachments)
{
    const HeadlessSession* shown = session();
    // The conversation went on in the terminal meanwhile: it is taken over
    // from there rather than forked.
    if (shown && !shown->isRunning() && shown->stream.claudeID &&
        m_chats.isInTerminal(*shown->stream.claudeID, m_checkout)) {
        continueFromTerminal(*shown->stream.claudeID, shown->title, text, attachments);
        return;
    }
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
    m_draft.clear();
    m_attachments.clear();
    m_problem.reset();
    Q_EMIT changed();
}

void ChatDesk::continueFromTerminal(const QString& conversation, const QString& title, const QString& text,
                                    const QList<AgentAttachment>& attachments)
{
    const QStringList kept = m_attachments;
    m_draft.clear();
    m_attachments.clear();
    m_problem.reset();
    Q_EMIT changed();
    const auto failed = [this, text, kept](const QString& message) {
        m_draft = text;
        m_attachments = kept;
        setProblem(message);
    };
    m_terminals.stop(m_checkout, [self = QPointer(this), conversation, title, text, attachments, failed] {
        if (!self)
            return;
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
    const qsizetype before = m_attachments.size();
    for (const QString& path : paths)
        if (!m_attachments.contains(path))
            m_attachments << path;
    if (m_attachments.size() != before)
        Q_EMIT changed();
}

void ChatDesk::detach(const QString& path)
{
    if (m_attachments.removeAll(path) > 0)
        Q_EMIT changed();
}

bool ChatDesk::dropFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            files << url.toLocalFile();
    attach(files);
    return true;
}

std::optional<QString> ChatDesk::pastePicture(const QImage& image)
{
    const std::expected<QString, QString> saved = m_pictures.save(image);
    if (!saved) {
        setProblem(saved.error());
        return std::nullopt;
    }
    attach({*saved});
    return *saved;
}

std::optional<AgentEvent> ChatDesk::firstAsk() const
{
    const HeadlessSession* shown = session();
    if (!shown)
        return std::nullopt;
    const QList<AgentEvent> asks = shown->pendingAsks();
    return asks.isEmpty() ? std::nullopt : std::optional(asks.first());
}

int ChatDesk::otherAsks() const
{
    const HeadlessSession* shown = session();
    return shown ? std::max(0, int(shown->pendingAsks().size()) - 1) : 0;
}

void ChatDesk::answerApproval(const AgentEvent& ask, bool allow)
{
    if (const HeadlessSession* shown = session())
        answer(shown->id, ask, allow, std::nullopt);
}

void ChatDesk::answerQuestion(const AgentEvent& ask, const std::optional<QMap<QString, QString>>& answers)
{
    // A skipped question is refused with answers, which the agent is told
    // as "not answered" rather than "denied".
    if (const HeadlessSession* shown = session())
        answer(shown->id, ask, answers.has_value(), answers.value_or(QMap<QString, QString>{}));
}

bool ChatDesk::answer(const QString& id, const AgentEvent& ask, bool allow,
                      const std::optional<QMap<QString, QString>>& answers)
{
    if (!ask.request)
        return true;
    if (auto answered = m_chats.answer(id, *ask.request, allow, answers); !answered) {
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
    if (auto stored = m_grants->set(allowed ? CommandsAllowed::Commands::runWithoutAsking : CommandsAllowed::Commands::ask,
                                    m_checkout);
        !stored) {
        setProblem(stored.error().message());
        return;
    }
    Q_EMIT changed();
    const HeadlessSession* shown = session();
    if (!allowed || !shown)
        return;
    const QString id = shown->id;
    for (const AgentEvent& ask : shown->pendingAsks()) {
        if (ask.questions || !ask.request)
            continue;
        if (!m_chats.sessionWithID(id)) {
            setProblem(HeadlessSessions::unknownSession());
            continue;
        }
        answer(id, ask, true, std::nullopt);
    }
}

QString ChatDesk::repositoryName() const
{
    if (const auto repository = GitRepository::open(m_checkout)) {
        // The common git folder is the main checkout's ".git".
        const QFileInfo common((*repository)->commonDir());
        return common.fileName() == ".git"_L1 ? QFileInfo(common.path()).fileName() : common.fileName();
    }
    return QFileInfo(m_checkout).fileName();
}

void ChatDesk::setProblem(std::optional<QString> problem)
{
    m_problem = std::move(problem);
    Q_EMIT changed();
}
