// A hand-off from the phone: find the task, check it can go, start it in a
// window, then watch the model, the Code section's notices, the offered
// checkouts and the agent sessions until what the phone should follow shows.

#include "relay/phone_hand_off.h"

#include "relay/record_coding.h"
#include "relay/request_dispatcher.h"

#include "code/workspace/code_workspace.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "platform/uuid_text.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace MacLink {

namespace {

LinkError handOffRefused(const QString& sentence)
{
    return LinkError(LinkError::Kind::refused, sentence);
}

QString quotedTitle(const QString& title)
{
    return QChar(0x201C) + title + QChar(0x201D);
}

} // namespace

// One hand-off request, from the lookup of its task to its one reply; it
// deletes itself once it has replied.
class HandOffRun : public QObject {
public:
    HandOffRun(PhoneHandOff& owner, const RequestDispatcher& dispatcher, PhoneHandOff::Reply reply)
        : QObject(&owner), m_owner(owner), m_dispatcher(dispatcher), m_reply(std::move(reply))
    {}

    void start(const HandToAgent& request)
    {
        const std::optional<QUuid> id = parseUuid(request.task);
        if (!id)
            return finish(std::unexpected(handOffRefused(QStringLiteral("That isn't a task Tavrin knows."))));
        m_id = *id;
        m_title = request.title;
        m_deadline = QDateTime::currentDateTimeUtc().addMSecs(m_owner.m_timing.lookupWindow.count());
        lookUp();
    }

private:
    ProjectTask* present() const
    {
        const auto found =
            m_owner.m_context.fetch<ProjectTask>([this](const ProjectTask& task) { return task.id() == m_id; });
        if (!found || found->isEmpty() || !found->first()->project())
            return nullptr;
        return found->first();
    }

    void lookUp()
    {
        if (ProjectTask* task = present())
            return handOver(*task);
        if (!m_askedForSync) {
            m_askedForSync = true;
            if (m_owner.m_bench.askForSync)
                m_owner.m_bench.askForSync();
        }
        if (QDateTime::currentDateTimeUtc() < m_deadline)
            return after(m_owner.m_timing.lookupPause, &HandOffRun::lookUp);
        finish(std::unexpected(handOffRefused(
            (m_title ? quotedTitle(*m_title) : QStringLiteral("That task")) +
            QStringLiteral(" hasn't reached this computer yet. Give it a moment to sync, then try again."))));
    }

    void handOver(ProjectTask& task)
    {
        if (const std::optional<QString> refused = PhoneHandOff::refusal(task, m_dispatcher.checkouts()))
            return finish(std::unexpected(handOffRefused(*refused)));
        // Held while the window names the branch and makes the worktree.
        m_task = std::static_pointer_cast<ProjectTask>(task.shared_from_this());
        m_key = task.project()->remote()->fullName().toLower();
        m_started = QDateTime::currentDateTimeUtc();
        m_owner.m_bench.startHandover(*task.project(), task);
        // A failed save is on the store-health record; the hand-off goes on.
        (void)saveBench(m_owner.m_context);
        qCInfo(lcRelay, "Relay handed a task to an agent");
        m_deadline = m_started.addMSecs(m_owner.m_timing.handOffWindow.count());
        after(m_owner.m_timing.handOffPause, &HandOffRun::look);
    }

    void look()
    {
        if (QDateTime::currentDateTimeUtc() >= m_deadline)
            return decide();
        if (const std::optional<QString> branch = m_task->branchName()) {
            for (const CodeWorkspace* workspace : CodeWorkspace::live())
                if (workspace->notice() && workspace->notice()->contains(*branch))
                    return finish(std::unexpected(handOffRefused(*workspace->notice())));
            if (!m_checkout)
                for (const Checkout& offered : m_dispatcher.checkouts())
                    if (offered.slug && offered.slug->toLower() == m_key && offered.branch == branch) {
                        m_checkout = offered;
                        break;
                    }
            if (m_checkout) {
                const std::optional<AgentDesk::Chat> chat = m_owner.m_desk.chat(m_checkout->id);
                if (chat && chat->lastHeard && *chat->lastHeard >= m_started)
                    return finish(encodeRecord(HandedToAgent{*branch, m_checkout, chat->id}));
                if (m_owner.m_desk.agentRunsInTerminal(m_checkout->id))
                    return finish(encodeRecord(HandedToAgent{*branch, m_checkout, std::nullopt}));
            }
        }
        after(m_owner.m_timing.handOffPause, &HandOffRun::look);
    }

    // The hand-off did not show in time; it may still.
    void decide()
    {
        const std::optional<QString> branch = m_task->branchName();
        if (!branch)
            return finish(std::unexpected(
                handOffRefused(QStringLiteral("No branch was named for ") + quotedTitle(m_task->title()) +
                               QStringLiteral(" in time. Look in the Code tab on the computer."))));
        if (m_checkout)
            return finish(encodeRecord(HandedToAgent{*branch, m_checkout, std::nullopt}));
        finish(std::unexpected(handOffRefused(QStringLiteral("The worktree for ") + *branch +
                                              QStringLiteral(" wasn't ready in time. It may still come: look in "
                                                             "the Code tab on the computer."))));
    }

    void after(std::chrono::milliseconds pause, void (HandOffRun::*step)())
    {
        QTimer::singleShot(pause, this, [this, step] { (this->*step)(); });
    }

    void finish(std::expected<QJsonValue, LinkError> answer)
    {
        m_reply(std::move(answer));
        deleteLater();
    }

    PhoneHandOff& m_owner;
    const RequestDispatcher& m_dispatcher;
    PhoneHandOff::Reply m_reply;
    QUuid m_id;
    std::optional<QString> m_title;
    QDateTime m_deadline;
    bool m_askedForSync = false;
    std::shared_ptr<ProjectTask> m_task;
    QString m_key;
    QDateTime m_started;
    std::optional<Checkout> m_checkout;
};

PhoneHandOff::PhoneHandOff(ModelContext& context, AgentDesk& desk, Bench bench, Timing timing, QObject* parent)
    : QObject(parent), m_context(context), m_desk(desk), m_bench(std::move(bench)), m_timing(timing)
{}

void PhoneHandOff::handToAgent(const HandToAgent& request, const RequestDispatcher& dispatcher, Reply reply)
{
    (new HandOffRun(*this, dispatcher, std::move(reply)))->start(request);
}

std::optional<QString> PhoneHandOff::refusal(const ProjectTask& task, const QList<Checkout>& checkouts)
{
    const Project* project = task.project();
    if (!project || project->isDeleted())
        return quotedTitle(task.title()) + QStringLiteral(" isn't on a project any more.");
    const RemoteSource* remote = project->remote();
    if (!remote || remote->isDeleted())
        return project->name() +
               QStringLiteral(" has no repository. An agent works on a branch of one; connect it on the computer.");
    if (task.column() == TaskColumn::done)
        return quotedTitle(task.title()) + QStringLiteral(" is done.");
    const QString key = remote->fullName();
    for (const Checkout& checkout : checkouts)
        if (checkout.slug && checkout.slug->toLower() == key.toLower())
            return std::nullopt;
    return key +
           QStringLiteral(" isn't in the Code tab on this computer. Add its clone there, and an agent can work in it.");
}

} // namespace MacLink

#include "moc_phone_hand_off.cpp"
