/*
 * Holds the state behind the add-package sheet and times its registry searches. A new registry or
 * trimmed query goes through restartSearch, which drops the current run and, if the input can be
 * searched, starts the pause timer; the timeout starts the search and its answer replaces the
 * hits. Adds are left to AccountAdd, whose changed signal is passed on, so a listener needs only
 * one signal for searches and adds.
 */
#include "stackview/add_package_state.h"

#include "stack/registry_search.h"

AddPackageState::AddPackageState(AccountEnvironment environment, Search search, std::function<void()> onDismiss,
                                 QObject* parent)
    : QObject(parent), m_search(search), m_add(std::move(environment), std::move(onDismiss))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(typingPause);
    connect(&m_pause, &QTimer::timeout, this, &AddPackageState::search);
    connect(&m_add, &AccountAdd::changed, this, &AddPackageState::changed);
}

AddPackageState::~AddPackageState()
{
    // Before the members go: dropping the search makes it answer.
    m_run.reset();
}

void AddPackageState::setRegistry(const QString& registry)
{
    if (registry == m_registry)
        return;
    m_registry = registry;
    restartSearch();
}

void AddPackageState::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    // Taken before m_query is replaced, because trimmedQuery reads that field.
    const QString before = trimmedQuery();
    m_query = query;
    // Blanks typed at either end leave the search as it is.
    if (trimmedQuery() == before)
        Q_EMIT changed();
    else
        restartSearch();
}

QString AddPackageState::trimmedQuery() const
{
    return RegistrySearch::trimmed(m_query);
}

void AddPackageState::restartSearch()
{
    // The wait begins anew with each change: edits at 0, 100 and 200 ms lead to one search, at
    // about 450 ms, because the interval is 250 ms.
    m_pause.stop();
    m_run.reset();
    m_searching = false;
    m_unanswered = false;
    if (!RegistrySearch::searchable.contains(m_registry) || !RegistrySearch::isLongEnough(trimmedQuery()))
        m_hits.clear();
    else
        m_pause.start();
    Q_EMIT changed();
}

void AddPackageState::search()
{
    m_searching = true;
    m_run = std::make_unique<QObject>();
    Q_EMIT changed();
    // A cancelled search ends with its run and never answers.
    RegistrySearch::search(trimmedQuery(), m_registry, *m_search.transport, *m_search.defaults, m_run.get(),
                           [this](RegistrySearch::Answer answer) {
                               m_unanswered = !answer.has_value();
                               // A failed search empties the hits just as a search without results
                               // does; m_unanswered is what tells the two apart in status().
                               m_hits = std::move(answer).value_or(QList<RegistryHit>());
                               m_searching = false;
                               Q_EMIT changed();
                           });
}

AddPackageState::Status AddPackageState::status() const
{
    // The order of the tests decides which state shows. A registry that cannot be searched comes
    // before everything else, and a search under way comes before the outcome of the last one,
    // whose hits may still be on display.
    if (!RegistrySearch::searchable.contains(m_registry))
        return Status::noEndpoint;
    if (m_searching)
        return Status::searching;
    // Text too short to be searched has no outcome to report, so here and in the next test it
    // falls through to none.
    if (m_unanswered && RegistrySearch::isLongEnough(trimmedQuery()))
        return Status::unanswered;
    if (m_hits.isEmpty() && RegistrySearch::isLongEnough(trimmedQuery()))
        return Status::nothingFound;
    return Status::none;
}

QString AddPackageState::statusText() const
{
    switch (status()) {
    case Status::noEndpoint:
        return m_registry.toUpper() + QStringLiteral(" has no search endpoint. Type the exact name and press return.");
    case Status::searching:
        return QStringLiteral("Searching ") + m_registry + QStringLiteral("…");
    case Status::unanswered:
        return RegistrySearch::label(m_registry) +
               QStringLiteral(" did not answer, so nothing could be looked up. Check the connection and type again, "
                              "or add the name as typed.");
    case Status::nothingFound:
        return QStringLiteral("Nothing found. It can still be added by name if you know it exists.");
    case Status::none:
        break;
    }
    return {};
}

void AddPackageState::addTyped()
{
    // Not limited to the hits: the name is added as typed even if the search failed, found nothing
    // or has not run.
    const QString name = trimmedQuery();
    if (!name.isEmpty())
        addName(name);
}

void AddPackageState::addName(const QString& name)
{
    // Name and registry are copied into the write because it runs only after a token has arrived,
    // and the picker may have changed by then.
    const QString registry = m_registry;
    // A package the account already holds ends the add as a success, so the sheet closes.
    m_add.start(
        [name, registry](const TavrinClient& client, const QUuid& user, const QObject* context, auto done) {
            client.addPackage(name, registry, user, context, std::move(done));
        },
        AccountAdd::Duplicate::closes);
}

#include "moc_add_package_state.cpp"
