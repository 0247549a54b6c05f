/*
 * Holds the choices and progress that the modal shows and an open sends. Changes are stored and
 * then announced; labels, hints, offers and checks are worked out from the stored values when
 * asked, so they cannot fall out of step. The modal, the flow and an open under way share one such
 * object.
 */
#include "project/new_change_state.h"

#include <algorithm>

NewChangeState::NewChangeState(Kind kind, std::optional<BranchModals::LocalBranch> local, QObject* parent)
    : QObject(parent), m_kind(kind), m_local(std::move(local))
{}

QString NewChangeState::kindText() const
{
    return m_kind == Kind::mergeRequest ? QStringLiteral("merge request") : QStringLiteral("pull request");
}

QString NewChangeState::forgeName() const
{
    return m_kind == Kind::mergeRequest ? QStringLiteral("GitLab") : QStringLiteral("GitHub");
}

QString NewChangeState::numberText(qint64 number) const
{
    // Number 12 reads !12 for a merge request and #12 for a pull request.
    return (m_kind == Kind::mergeRequest ? QStringLiteral("!") : QStringLiteral("#")) + QString::number(number);
}

void NewChangeState::fail(const QString& message)
{
    m_phase = Failed{message};
    announce();
}

void NewChangeState::load(QList<BranchSummary> branches, const QString& localLastCommitLine)
{
    const auto defaultBranch = std::ranges::find_if(branches, &BranchSummary::isDefault);
    // With no branch marked as default, the base falls back to `main`, whether or not the list has
    // a branch of that name.
    m_base = defaultBranch != branches.end() ? defaultBranch->name : QStringLiteral("main");
    if (m_local) {
        auto candidate = std::ranges::find(branches, m_local->name, &BranchSummary::name);
        if (candidate == branches.end()) {
            branches.prepend(BranchSummary{.name = m_local->name,
                                           .isDefault = false,
                                           .headOid = QString(),
                                           .subject = localLastCommitLine,
                                           .committedAt = std::nullopt});
            // prepend can move the list's storage and make iterators invalid, so the candidate is
            // taken anew from the front.
            candidate = branches.begin();
        }
        // A local branch that is itself the base is not preselected, as it cannot merge into
        // itself. A title already typed is kept.
        if (candidate->name != m_base) {
            m_head = *candidate;
            if (m_title.isEmpty())
                m_title = candidate->suggestedTitle();
        }
    }
    // Comes last because `candidate` points into `branches`; m_head holds its own copy.
    m_phase = Loaded{std::move(branches)};
    announce();
}

QString NewChangeState::trimmedTitle() const
{
    qsizetype start = 0;
    qsizetype end = m_title.size();
    // Only spaces and tabs are cut, and only at the ends. For " Fix it  ", 9 characters long,
    // start stops at 1 and end at 7, which leaves "Fix it". A title of blanks brings start up to
    // end and gives an empty text, so canOpen refuses it.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(m_title[start]))
        ++start;
    while (end > start && blank(m_title[end - 1]))
        --end;
    return m_title.mid(start, end - start);
}

void NewChangeState::setTitle(const QString& title)
{
    // An equal text is not announced, so listeners run only on a real change.
    if (title == m_title)
        return;
    m_title = title;
    announce();
}

void NewChangeState::setSummary(const QString& summary)
{
    if (summary == m_summary)
        return;
    m_summary = summary;
    announce();
}

void NewChangeState::setAsDraft(bool draft)
{
    m_asDraft = draft;
    announce();
}

void NewChangeState::toggleChoosingBase()
{
    m_isChoosingBase = !m_isChoosingBase;
    announce();
}

void NewChangeState::setOpening(bool opening)
{
    m_isOpening = opening;
    announce();
}

void NewChangeState::setProblem(std::optional<QString> problem)
{
    m_problem = std::move(problem);
    announce();
}

void NewChangeState::setArriving(std::optional<Arriving> arriving)
{
    m_arriving = std::move(arriving);
    announce();
}

QList<BranchSummary> NewChangeState::fromOffer() const
{
    const auto* loaded = std::get_if<Loaded>(&m_phase);
    // The result is also empty before the list is loaded, so a caller has to look at the phase to
    // tell that from having nothing to offer.
    if (!loaded)
        return {};
    QList<BranchSummary> offer;
    for (const BranchSummary& branch : loaded->branches)
        if (branch.name != m_base)
            offer.append(branch);
    return offer;
}

QList<BranchSummary> NewChangeState::intoOffer() const
{
    const auto* loaded = std::get_if<Loaded>(&m_phase);
    if (!loaded)
        return {};
    QList<BranchSummary> offer;
    // The current base stays in the offer, where the modal marks it as chosen. Without a head, the
    // whole list is offered.
    for (const BranchSummary& branch : loaded->branches)
        if (!m_head || branch.name != m_head->name)
            offer.append(branch);
    return offer;
}

void NewChangeState::pickHead(const BranchSummary& branch)
{
    m_head = branch;
    const auto* loaded = std::get_if<Loaded>(&m_phase);
    // A title counts as suggested if it equals the suggestion of any loaded branch. Picking one
    // branch and then another replaces the first suggestion with the second, while a title typed
    // by hand that matches none of them stays.
    const bool titleWasSuggested = loaded && std::ranges::any_of(loaded->branches, [this](const BranchSummary& any) {
                                       return any.suggestedTitle() == m_title;
                                   });
    if (m_title.isEmpty() || titleWasSuggested)
        m_title = branch.suggestedTitle();
    announce();
}

void NewChangeState::pickBase(const BranchSummary& branch)
{
    m_base = branch.name;
    // Picking a base closes the list in the same announcement.
    m_isChoosingBase = false;
    announce();
}

bool NewChangeState::canOpen() const
{
    // The ends are compared here because pickHead and pickBase accept a branch without checking it
    // against the other end.
    return m_head && m_head->name != m_base && !trimmedTitle().isEmpty() && !m_isOpening && !m_arriving;
}

QString NewChangeState::hint() const
{
    if (!m_head)
        return QStringLiteral("Pick a branch");
    if (m_head->name == m_base)
        return QStringLiteral("A branch cannot merge into itself");
    return m_head->name + QStringLiteral(" → ") + m_base;
}

bool NewChangeState::pushesFirst() const
{
    // Compared by name alone, so a local branch the remote already has is pushed again before the
    // open.
    return m_local && m_head && m_local->name == m_head->name;
}

QString NewChangeState::buttonLabel() const
{
    // Tested before the opening flag, which is still set while the change is being read in.
    if (m_arriving)
        return QStringLiteral("Opening ") + numberText(m_arriving->number) + QStringLiteral("…");
    if (m_isOpening)
        return pushesFirst() ? QStringLiteral("Pushing and opening…") : QStringLiteral("Opening…");
    return (pushesFirst() ? QStringLiteral("Push and Open ") : QStringLiteral("Open ")) + kindText();
}

std::optional<QString> NewChangeState::uncommittedNote() const
{
    // A count of 0 gives no note, 1 gives "1 file has" and 3 gives "3 files have".
    if (!m_local || m_local->uncommitted < 1)
        return std::nullopt;
    const QString files = m_local->uncommitted == 1 ? QStringLiteral("1 file has")
                                                    : QStringLiteral("%1 files have").arg(m_local->uncommitted);
    return files + QStringLiteral(" changes that aren't committed, and won't be in the ") + kindText() +
           QStringLiteral(". Commit them first — or ask Claude to — if they belong in it.");
}

#include "moc_new_change_state.cpp"
