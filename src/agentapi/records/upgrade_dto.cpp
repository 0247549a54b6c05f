/*
 * Flattens one package's upgrade card, and the cached release notes that fall within its jump,
 * into texts an agent can read, then writes them out as JSON. The constructors do all the
 * choosing, so writing reads nothing but the record's own fields. Parts that don't apply stay
 * unset and their keys are left out, while the lists are written even when empty.
 */
#include "agentapi/records/upgrade_dto.h"

#include "agentapi/records/json_list.h"
#include "model/tavrin_briefing.h"
#include "stack/card_package.h"
#include "stack/upgrade_command.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

using Item = AgentAPI::UpgradeDTO::Briefing::Item;

// Stamps each item with its version, because one list collects items from several versions and
// would otherwise lose where they came from. A missing list counts as an empty one.
void appendItems(QList<Item>& items, const QString& version, const std::optional<QList<BriefingItem>>& entries)
{
    for (const BriefingItem& entry : entries.value_or(QList<BriefingItem>{}))
        items.append({version, entry.title, entry.detail, entry.symbols});
}

// A step without a starting version shows a question mark: a step of "abc" to 2.0.0 reads "abc ? →
// 2.0.0".
QString planLine(const UpgradeStep& step)
{
    return step.name + u' ' + step.from.value_or(u"?"_s) + u" → "_s + step.to;
}

} // namespace

QJsonObject AgentAPI::UpgradeDTO::Briefing::Item::toJson() const
{
    QJsonObject object{{u"version"_s, version}, {u"title"_s, title}};
    insertPresent(object, u"detail"_s, detail);
    // An empty list of symbols is still written as an empty array; the key is missing only when
    // the entry had no list at all.
    if (symbols)
        object.insert(u"symbols"_s, QJsonArray::fromStringList(*symbols));
    return object;
}

AgentAPI::UpgradeDTO::Briefing::Briefing(const QList<TavrinBriefing*>& jump)
{
    for (const TavrinBriefing* briefing : jump) {
        const std::optional<ReleaseSummaryBody> summary = briefing->summary();
        if (summary) {
            appendItems(breaking, briefing->version(), summary->breaking);
            appendItems(deprecations, briefing->version(), summary->deprecations);
            appendItems(notable, briefing->version(), summary->notable);
            if (summary->migrationUrl)
                migrationUrls.append(*summary->migrationUrl);
        }
        // Stands outside the summary check, so a briefing with no summary still names its source.
        if (const std::optional<QString> source = briefing->sourceURL())
            sources.append(*source);
    }
}

QJsonObject AgentAPI::UpgradeDTO::Briefing::toJson() const
{
    return {{u"breaking"_s, jsonList(breaking)},
            {u"deprecations"_s, jsonList(deprecations)},
            {u"notable"_s, jsonList(notable)},
            {u"migrationUrls"_s, QJsonArray::fromStringList(migrationUrls)},
            {u"sources"_s, QJsonArray::fromStringList(sources)}};
}

AgentAPI::UpgradeDTO::UpgradeDTO(const CardPackage& card, Commands commands, const QList<TavrinBriefing*>& briefings)
    : name(card.name), registry(card.registry), from(card.from), to(card.to)
{
    if (card.bump)
        bump = rawText(*card.bump);
    // The command covers the jump from the card's own version straight to its target; the steps of
    // the plan get no commands of their own.
    if (commands == Commands::given && !card.to.isEmpty()) {
        if (auto line = UpgradeCommand::command(UpgradeStep{card.name, card.from, card.to, std::nullopt}, registry))
            command = *line;
    }
    for (const UpgradeBlocker& blocker : card.blockers)
        blockers.append(blocker.sentence(card.name));
    for (const UpgradeStep& step : card.plan)
        plan.append(planLine(step));
    // An empty jump leaves the briefing unset, so a reader can tell "no cached notes" from notes
    // with nothing in their lists.
    if (const QList<TavrinBriefing*> jump =
            TavrinBriefing::inJump(briefings, card.name, card.registry, card.from, card.to);
        !jump.isEmpty())
        briefing = Briefing(jump);
}

QJsonObject AgentAPI::UpgradeDTO::toJson() const
{
    QJsonObject object{{u"name"_s, name},
                       {u"registry"_s, registry},
                       {u"to"_s, to},
                       {u"blockers"_s, QJsonArray::fromStringList(blockers)},
                       {u"plan"_s, QJsonArray::fromStringList(plan)}};
    insertPresent(object, u"from"_s, from);
    insertPresent(object, u"bump"_s, bump);
    insertPresent(object, u"command"_s, command);
    if (briefing)
        object.insert(u"briefing"_s, briefing->toJson());
    return object;
}
