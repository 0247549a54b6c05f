/*
 * Holds two kinds of choice about agents: which one a folder runs, kept in the defaults and read
 * afresh on every query, and which checkout the agent pane follows for a repository, kept only in
 * memory. Folders pass through the same cleaning before they are stored or looked up, so both
 * sides use one key form. Changes to either choice are announced with one shared signal.
 */
#include "code/workspace/checkout_agents.h"

#include "code/workspace/checkout_path.h"
#include "code/workspace/handoff_store.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/text_dictionary.h"
#include "platform/defaults_keys.h"

CheckoutAgents::CheckoutAgents(Defaults& defaults, const RepositoryCheckouts& checkouts, HandoffStore& handoffs,
                               QObject* parent)
    : QObject(parent), m_defaults(defaults), m_checkouts(checkouts), m_handoffs(handoffs)
{}

CodingAgent CheckoutAgents::agentOf(const Defaults& defaults, const QString& folder)
{
    const QJsonObject agents = TextDictionary::read(defaults, DefaultsKeys::codeAgents);
    // A folder without an entry, or with any text other than "codex", counts as claude.
    return agents.value(RepositoryCheckouts::cleanFolder(folder)).toString() == u"codex" ? CodingAgent::codex
                                                                                         : CodingAgent::claude;
}

void CheckoutAgents::setAgent(CodingAgent agent, const QString& folder)
{
    // The whole dictionary is read, changed in one entry and written back, so the choices of other
    // folders survive.
    QJsonObject agents = TextDictionary::read(m_defaults, DefaultsKeys::codeAgents);
    QString text;
    switch (agent) {
    case CodingAgent::claude:
        text = QStringLiteral("claude");
        break;
    case CodingAgent::codex:
        text = QStringLiteral("codex");
        break;
    }
    agents.insert(RepositoryCheckouts::cleanFolder(folder), text);
    TextDictionary::write(m_defaults, DefaultsKeys::codeAgents, agents);
    Q_EMIT agentsChanged();
}

std::optional<QString> CheckoutAgents::claudeCheckout() const
{
    const std::optional<QString>& checkout = m_checkouts.checkout();
    const std::optional<QUuid>& repoID = m_checkouts.repoID();
    if (!checkout)
        return std::nullopt;
    if (!repoID)
        return checkout;
    // A remembered folder counts only while it is still listed; otherwise the open checkout stands
    // in, and the entry itself stays.
    const auto followed = m_claudeCheckouts.constFind(*repoID);
    if (followed != m_claudeCheckouts.cend() && m_checkouts.listed(*followed))
        return *followed;
    return checkout;
}

void CheckoutAgents::setClaudeCheckout(const QString& folder)
{
    if (!m_checkouts.repoID())
        return;
    m_claudeCheckouts.insert(*m_checkouts.repoID(), RepositoryCheckouts::cleanFolder(folder));
    Q_EMIT agentsChanged();
}

void CheckoutAgents::forgetWorktree(const QString& folder)
{
    const QString tree = RepositoryCheckouts::cleanFolder(folder);
    if (const std::optional<QUuid>& repoID = m_checkouts.repoID()) {
        const auto followed = m_claudeCheckouts.constFind(*repoID);
        if (followed != m_claudeCheckouts.cend() && CheckoutPath::samePath(*followed, tree)) {
            m_claudeCheckouts.remove(*repoID);
            Q_EMIT agentsChanged();
        }
    }
    // Runs whether or not the pane followed this tree, since records and agents exist
    // independently of that choice.
    m_handoffs.remove(tree);
    if (endAgents)
        endAgents(tree);
}

void CheckoutAgents::followWithAgent(const QString& folder)
{
    const std::optional<QUuid>& repoID = m_checkouts.repoID();
    if (!repoID)
        return;
    const auto followed = m_claudeCheckouts.constFind(*repoID);
    // With /a followed and busy, a call for /b keeps /a; once /a is idle, the same call moves to
    // /b.
    const bool stays = followed != m_claudeCheckouts.cend() && isAgentBusy(*followed);
    setClaudeCheckout(stays ? *followed : folder);
}

#include "moc_checkout_agents.cpp"
