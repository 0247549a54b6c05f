/*
 * Writes the upgrade brief for a coding agent as a single line. briefForTask() loads a fresh
 * report for the project's remote and passes its split to brief(), which joins the command steps,
 * what the release notes warn of, the migration guides and the closing instructions. Text from the
 * notes goes through the BriefText helpers before it is joined in.
 */
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/tavrin_briefing.h"
#include "platform/store/model_context.h"
#include "stack/brief_text.h"
#include "stack/upgrade_command.h"
#include "stack/upgrade_report.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The cap on quoted note sentences in one brief, shared by all its cards.
constexpr qsizetype sentenceLimit = 12;

QString ticked(const QString& line)
{
    return u"`"_s + line + u"`"_s;
}

// The steps in the order they should be run: the npm batch, the other ready packages, then the
// separate ones. A card whose command is refused adds no step.
QStringList briefSteps(const QList<CardPackage>& ready, const QList<CardPackage>& separate)
{
    QStringList steps;
    if (const auto batch = UpgradeCommand::batchCommand(ready, u"npm"_s))
        steps.append(u"first the batch, which Tavrin checked together: "_s + ticked(*batch));
    const auto stepLine = [](const CardPackage& card) {
        return UpgradeCommand::command(UpgradeStep{card.name, card.from, card.to, std::nullopt}, card.registry);
    };
    // npm cards are covered by the batch line alone, so this loop writes lines only for the other
    // registries.
    for (const CardPackage& card : ready) {
        if (card.registry == u"npm"_s)
            continue;
        if (const auto line = stepLine(card))
            steps.append(ticked(*line));
    }
    // No registry is skipped here: a separate npm card gets an "npm install" of its own.
    for (const CardPackage& card : separate) {
        if (const auto line = stepLine(card))
            steps.append(u"then on its own, since it conflicts with the batch: "_s + ticked(*line));
    }
    return steps;
}

// What the release notes inside the cards' jumps say breaks or is deprecated,
// and where their migration guides are.
struct NotesRead {
    QStringList sentences;
    // Counts every item, also those past the sentence limit, so that brief() can say how many were
    // left out.
    qsizetype total = 0;
    QStringList guides;
};

// Adds one sentence per item: package, version, `word`, then the quoted title and any symbols in
// brackets. Absent items count as an empty list.
void readBriefingItems(NotesRead& notes, const CardPackage& card, const TavrinBriefing& briefing,
               const std::optional<QList<BriefingItem>>& items, const QString& word)
{
    for (const BriefingItem& item : items.value_or(QList<BriefingItem>{})) {
        ++notes.total;
        // Goes on instead of stopping, so that the total stays right: 15 items leave 12 sentences
        // and a total of 15, which brief() ends with "and 3 more."
        if (notes.sentences.size() >= sentenceLimit)
            continue;
        QString sentence = BriefText::plain(card.name, BriefText::wordLimit) + u' ' +
                           BriefText::plain(briefing.version(), BriefText::wordLimit) + u' ' + word + u": "_s +
                           BriefText::quoted(item.title);
        if (item.symbols && !item.symbols->isEmpty()) {
            QStringList symbols;
            for (const QString& symbol : *item.symbols)
                symbols.append(BriefText::quoted(symbol, BriefText::wordLimit));
            sentence += u" ("_s + symbols.join(u", "_s) + u")"_s;
        }
        notes.sentences.append(sentence);
    }
}

// Gathers the notes of the releases within each card's jump. Cards are read in the order given,
// and breaking changes before deprecations within a release, so that order decides which sentences
// fit under the limit.
NotesRead readNotes(const QList<CardPackage>& cards, const QList<TavrinBriefing*>& briefings)
{
    NotesRead notes;
    QSet<QString> guides;
    for (const CardPackage& card : cards) {
        for (const TavrinBriefing* briefing :
             TavrinBriefing::inJump(briefings, card.name, card.registry, card.from, card.to)) {
            const std::optional<ReleaseSummaryBody> summary = briefing->summary();
            if (!summary)
                continue;
            readBriefingItems(notes, card, *briefing, summary->breaking, u"breaks"_s);
            readBriefingItems(notes, card, *briefing, summary->deprecations, u"deprecates"_s);
            if (summary->migrationUrl && !summary->migrationUrl->isEmpty()) {
                // An address that BriefText doesn't accept is left out; the sentences from the
                // same release stay.
                if (const auto address = BriefText::address(*summary->migrationUrl))
                    guides.insert(*address);
            }
        }
    }
    // The set drops a guide that several releases share. Its own order isn't fixed, so the list is
    // sorted to keep the brief the same for the same notes.
    notes.guides = QStringList(guides.cbegin(), guides.cend());
    std::ranges::sort(notes.guides);
    return notes;
}

} // namespace

std::optional<QString> UpgradeReport::brief(const QString& projectName, const QList<CardPackage>& ready,
                                            const QList<CardPackage>& separate, const QList<TavrinBriefing*>& briefings)
{
    if (ready.isEmpty() && separate.isEmpty())
        return std::nullopt;
    QStringList paragraphs;
    paragraphs.append(u"This is Tavrin's upgrade for "_s + BriefText::plain(projectName, BriefText::titleLimit) +
                      u", from its last scan of the lockfile."_s);
    paragraphs.append(u"Take it in steps — "_s + briefSteps(ready, separate).join(u"; "_s) + u"."_s);

    // Ready cards come first, so their notes take up the sentence limit before those of the
    // separate ones.
    const NotesRead notes = readNotes(ready + separate, briefings);
    if (!notes.sentences.isEmpty()) {
        const qsizetype more = notes.total - notes.sentences.size();
        paragraphs.append(u"The release notes say: "_s + notes.sentences.join(u"; "_s) +
                          (more > 0 ? u"; and "_s + QString::number(more) + u" more."_s : u"."_s));
        paragraphs.append(u"Tavrin's list_upgrades tool has every note in full."_s);
    }
    if (!notes.guides.isEmpty())
        paragraphs.append(u"Migration guides: "_s + notes.guides.join(u' ') + u"."_s);
    paragraphs.append(
        u"After each step: install, build and run the tests, and fix what the release notes say breaks where this "
        "code uses it. Commit each step on its own — the batch as one commit, each separate package as its own — so "
        "each can be read alone. If a package won't go cleanly, undo that step, leave it out, and say why when you "
        "hand in."_s);
    // Joined with spaces, not line breaks, because the brief has to stay on one line.
    return paragraphs.join(u' ');
}

std::optional<QString> UpgradeReport::briefForTask(const ProjectTask& task, const Project& project,
                                                   const ModelContext& context)
{
    // Other tasks of the project have no part in the batch, even when the repository has upgrades
    // ready.
    if (task.upgradeKey() != batchKey)
        return std::nullopt;
    const RemoteSource* remote = project.remote();
    if (!remote || remote->isDeleted())
        return std::nullopt;
    const auto report = load(remote->key(), context);
    // A failed read and an unknown repository end the same way here: no brief.
    if (!report || !*report)
        return std::nullopt;
    // Unlike the report, the briefings are optional: if they can't be read, the brief is still
    // written, without notes or guides.
    const QList<TavrinBriefing*> briefings = context.fetch<TavrinBriefing>().value_or(QList<TavrinBriefing*>{});
    return brief(project.name(), (*report)->split.ready, (*report)->split.readySeparately, briefings);
}
