/*
 * Follows the git state of one checkout at a time and runs operations on it without blocking the
 * caller. Status reads and operations run in the background, and their callbacks update the
 * members here. An operation's result, good or bad, leads to a fresh read. Reads never overlap:
 * requests made during one are folded into a single repeat.
 */
#include "git/source_control.h"

#include "platform/background_work.h"

namespace {

// Tells whether the value changed, so that the setters emit their signals only for a real
// difference.
template <typename T> bool assign(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

SourceControl::SourceControl(QObject* parent) : QObject(parent) {}

void SourceControl::read(const std::optional<QString>& folder)
{
    // The old state and problem belong to the folder being left, so they go before the new read
    // starts.
    if (folder != m_checkout) {
        m_checkout = folder;
        Q_EMIT checkoutChanged();
        setState(std::nullopt);
        setProblem(std::nullopt);
    }
    if (!folder)
        return;
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    readPass();
}

// One pass of the read loop. Every pass reads the checkout current when it
// starts, so a repeat asked for after the window moved to another checkout
// reads that one instead of the folder the loop began with.
void SourceControl::readPass()
{
    // Cleared before the work starts, so a request arriving during this pass still causes another.
    // Three requests during one pass lead to one repeat.
    m_readAgain = false;
    if (!m_checkout) {
        m_reading = false;
        return;
    }
    const QString folder = *m_checkout;
    runInBackground(
        this, [folder] { return readStatus(folder); },
        [this, folder](std::optional<GitState> state) {
            // If the window moved from A to B during the read, A's result is dropped and the
            // repeat reads B.
            if (m_checkout == folder)
                setState(std::move(state));
            if (m_readAgain)
                readPass();
            else
                m_reading = false;
        });
}

void SourceControl::perform(const QString& busyText, Work work, std::function<void()> followUp)
{
    // A refused call does nothing: the work is not queued and `followUp` is dropped.
    if (!m_checkout || m_busy)
        return;
    const QString folder = *m_checkout;
    setBusy(busyText);
    setProblem(std::nullopt);
    runPerformed([folder, work = std::move(work)] { return work(folder); }, std::move(followUp));
}

void SourceControl::perform(const QString& busyText, StoppableWork work, std::function<void()> followUp)
{
    if (!m_checkout || m_busy)
        return;
    const QString folder = *m_checkout;
    // A stop request cannot be withdrawn, so each operation gets a fresh source.
    m_stop.emplace();
    setBusy(busyText);
    setProblem(std::nullopt);
    runPerformed([folder, work = std::move(work), stop = m_stop->get_token()] { return work(folder, stop); },
                 std::move(followUp));
}

void SourceControl::stop()
{
    // This only asks: `m_busy` stays set until the work returns.
    if (m_stop)
        m_stop->request_stop();
}

void SourceControl::runPerformed(std::function<GitCommand::Result()> work, std::function<void()> followUp)
{
    // An operation the user waits for goes before status reads.
    runInBackground(
        this, std::move(work),
        [this, followUp = std::move(followUp)](const GitCommand::Result& result) {
            // Both are cleared before `followUp` runs, so it can start the next operation; while
            // busy, `perform` would refuse it.
            m_stop.reset();
            setBusy(std::nullopt);
            if (result.succeeded) {
                if (followUp)
                    followUp();
            } else if (result.message) {
                setProblem(result.message);
            }
            // The checkout of the window now, which may no longer be the one
            // the operation ran in.
            read(m_checkout);
        },
        PoolPriority::userInitiated);
}

QString SourceControl::message() const
{
    return m_checkout ? m_messages.value(*m_checkout) : QString();
}

void SourceControl::setMessage(const QString& text)
{
    if (!m_checkout)
        return;
    // Text equal to the stored entry emits nothing, but a first entry is stored even when empty.
    const auto entry = m_messages.constFind(*m_checkout);
    if (entry != m_messages.cend() && *entry == text)
        return;
    m_messages.insert(*m_checkout, text);
    Q_EMIT messagesChanged();
}

bool SourceControl::isConflicted(const QString& path) const
{
    return m_state &&
           std::ranges::any_of(m_state->conflicted, [&](const GitChange& change) { return change.path == path; });
}

void SourceControl::setState(std::optional<GitState> state)
{
    if (assign(m_state, std::move(state)))
        Q_EMIT stateChanged();
}

void SourceControl::setBusy(std::optional<QString> busy)
{
    if (assign(m_busy, std::move(busy)))
        Q_EMIT busyChanged();
}

void SourceControl::setProblem(std::optional<QString> problem)
{
    if (assign(m_problem, std::move(problem)))
        Q_EMIT problemChanged();
}

#include "moc_source_control.cpp"
