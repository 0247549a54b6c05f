/*
 * Picks the sentence for a refused briefing, trying the refusal code first and the HTTP status
 * second.
 */
#include "account/briefing_refusal.h"

#include <array>
#include <utility>

QString BriefingRefusal::message() const
{
    static const std::array<std::pair<QStringView, QStringView>, 5> known{{
        {u"too_many_releases", u"Too many releases between these versions to summarise in one go."},
        {u"user_budget_exhausted", u"You've used today's briefings. More tomorrow."},
        {u"budget_exhausted", u"Tavrin has written all the briefings it can today. Try again tomorrow."},
        {u"unknown_versions", u"The registry doesn't know one of these versions."},
        {u"unsupported_registry", u"Briefings are written for npm and PyPI packages only."},
    }};
    // A code missing from the table falls through to the status, so a new one still gets a
    // sentence: status 500 gives "Tavrin couldn't write it (500)."
    if (code) {
        for (const auto& [word, sentence] : known)
            if (*code == word)
                return sentence.toString();
    }
    if (status == 429)
        return QStringLiteral("Asked too often. Try again in a minute.");
    return QStringLiteral("Tavrin couldn't write it (%1).").arg(status);
}
