/*
 * Sends one briefing request at a time and turns its outcome into a stack refresh or a sentence
 * for the view. changed() fires once the request is marked as under way and again after the result
 * is stored and the mark removed.
 */
#include "stackview/briefing_ask.h"

#include "account/tavrin_client.h"

BriefingAsk::BriefingAsk(AccountEnvironment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment))
{
}

void BriefingAsk::ask(const QString& registry, const QString& packageName, const QString& from, const QString& to)
{
    if (m_asking)
        return;
    m_asking = true;
    m_refusal.reset();
    Q_EMIT changed();
    // The callback uses this without a guard, so it must not run once the object is destroyed; the
    // object is also handed over as the request's context.
    TavrinClient(*m_environment.auth, *m_environment.transport)
        .requestBriefing(registry, packageName, from, to, this,
                         [this](std::expected<void, TavrinClient::BriefingFailure> asked) {
                             // The error holds either a refusal, which brings its own message, or
                             // a session error, which the environment words.
                             if (asked)
                                 m_environment.actions.refresh();
                             else if (const auto* refusal = std::get_if<BriefingRefusal>(&asked.error()))
                                 m_refusal = refusal->message();
                             else
                                 m_refusal = QStringLiteral("Couldn't reach Tavrin: ") +
                                             m_environment.problem(std::get<SupabaseError>(asked.error()));
                             m_asking = false;
                             Q_EMIT changed();
                         });
}

#include "moc_briefing_ask.cpp"
