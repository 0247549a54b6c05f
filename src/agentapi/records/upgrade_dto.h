#pragma once

#include "agentapi/agent_api.h"

#include <QJsonObject>
#include <QStringList>

struct CardPackage;
class TavrinBriefing;

// One package's upgrade as an agent reads it: the jump, the command line that
// takes it where one is given, what blocks it, its plan, and what the cached
// release notes across the jump say.
struct AgentAPI::UpgradeDTO {
    // What the release notes of a jump's versions say, version by version.
    struct Briefing {
        struct Item {
            QString version;
            QString title;
            std::optional<QString> detail;
            std::optional<QStringList> symbols;

            QJsonObject toJson() const;
        };

        // Walks the jump's briefings in version order; a briefing without a
        // summary, or a summary without a list, adds nothing to that list.
        explicit Briefing(const QList<TavrinBriefing*>& jump);

        QList<Item> breaking;
        QList<Item> deprecations;
        QList<Item> notable;
        QStringList migrationUrls;
        QStringList sources;

        QJsonObject toJson() const;
    };

    enum class Commands { given, leftOut };

    // `briefings` are the package's cached ones; its jump picks its own. A
    // command is given only when asked for and the card has a target, and
    // only as the upgrade command rules make it: a name or version they
    // refuse gives none.
    UpgradeDTO(const CardPackage& card, Commands commands, const QList<TavrinBriefing*>& briefings);

    QString name;
    QString registry;
    std::optional<QString> from;
    QString to;
    std::optional<QString> bump;
    std::optional<QString> command;
    QStringList blockers;
    QStringList plan;
    std::optional<Briefing> briefing;

    QJsonObject toJson() const;
};
