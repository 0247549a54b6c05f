/*
 * Holds what the user typed, turns it into one text and sends it through the ContactClient. The
 * setters for typed text and choices end in update(), which emits changed() only for a real
 * difference, so a view can both write and listen without looping. send() marks the report busy
 * and moves on to post(), after a fresh log reading when the log goes along. post() fetches a
 * token if one is needed and deliver() hands the message to the client. A failure at either step
 * ends in fail(), a success in deliver()'s callback, and both clear the busy mark.
 */
#include "bench/bug_report.h"

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "platform/background_work.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

const QString bugReportTopic = QStringLiteral("bug");
const QString bugReportPath = QStringLiteral("linux: Help \u25B8 Report a Bug");

// toNextBoundary() gives -1 past the end, so an empty text counts 0. A letter followed by a
// combining accent counts once, though it takes two UTF-16 units.
qsizetype emailGraphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The session's bearer tokens, its failures told as a contact's.
BugReport::TokenSource sessionTokens(const QPointer<SupabaseAuth>& session)
{
    return [session](const QObject* context, BugReport::TokenDone done) {
        if (!session)
            return done(std::unexpected(ContactError{ContactError::Kind::transport, 0, std::nullopt}));
        session->bearerToken(context, [session, done = std::move(done)](std::expected<QString, SupabaseError> token) {
            if (token)
                return done(*token);
            // needsCode keeps its own kind; other failures become a transport error carrying the
            // session's explanation.
            if (token.error().kind == SupabaseError::Kind::needsCode)
                return done(std::unexpected(ContactError{ContactError::Kind::needsCode, 0, std::nullopt}));
            done(std::unexpected(ContactError{ContactError::Kind::transport, 0, session->explain(token.error())}));
        });
    };
}

} // namespace

BugReport::BugReport(AppWide& wide, ContactClient& client, QString versionsLine, LogReader readLog, QObject* parent)
    : QObject(parent), m_wide(wide), m_client(client), m_versionsLine(std::move(versionsLine)),
      m_readLog(std::move(readLog))
{}

template <class T> void BugReport::update(T& field, T value)
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT changed();
}

void BugReport::setAccount(std::optional<TokenSource> signedIn)
{
    const bool was = isSignedIn();
    m_account = std::move(signedIn);
    // changed() tells of the flip between signed in and signed out, so swapping one token source
    // for another is silent.
    if (was != isSignedIn())
        Q_EMIT changed();
}

void BugReport::followAccount(SupabaseAuth& account)
{
    const auto follow = [this, session = QPointer<SupabaseAuth>(&account)] {
        if (!session || session->phase().kind != SupabaseAuth::Phase::Kind::signedIn)
            return setAccount(std::nullopt);
        setAccount(sessionTokens(session));
    };
    connect(&account, &SupabaseAuth::phaseChanged, this, follow);
    // phaseChanged tells of later changes, so the phase the session already has is taken here.
    follow();
}

void BugReport::setDescription(const QString& text)
{
    update(m_description, text);
}
void BugReport::setName(const QString& text)
{
    update(m_name, text);
}
void BugReport::setEmail(const QString& text)
{
    update(m_email, text);
}
void BugReport::setIncludesLog(bool includes)
{
    update(m_includesLog, includes);
}
void BugReport::setShowsMessage(bool shows)
{
    update(m_showsMessage, shows);
}

std::optional<qsizetype> BugReport::characterCount() const
{
    const qsizetype length = m_description.size();
    return length > countThreshold ? std::optional(length) : std::nullopt;
}

QString BugReport::message() const
{
    if (!m_includesLog)
        return compose(m_description, m_versionsLine, std::nullopt);
    return compose(m_description, m_versionsLine,
                   m_log.value_or(QStringList{QStringLiteral("The log is still being read.")}));
}

bool BugReport::canSend() const
{
    // The limit is held against the text as typed, though compose() trims it: 9,200 letters and a
    // trailing space are refused.
    if (m_sending || m_description.size() > descriptionLimit || m_description.trimmed().isEmpty())
        return false;
    if (isSignedIn())
        return true;
    return !m_name.trimmed().isEmpty() && isValidEmail(m_email.trimmed());
}

void BugReport::loadLog(std::function<void()> then)
{
    // The reader is copied into the job, so the worker thread doesn't touch this object. `then`
    // runs even when the lines equal the last ones and no changed() goes out.
    runInBackground(
        this, [read = m_readLog] { return read(); },
        [this, then = std::move(then)](const QStringList& lines) {
            update(m_log, std::optional(lines));
            if (then)
                then();
        });
}

void BugReport::send()
{
    if (!canSend())
        return;
    // Set before changed() goes out and before any waiting: canSend() is false from here, so a
    // second click or shortcut does nothing.
    m_sending = true;
    m_problem.reset();
    Q_EMIT changed();

    const bool signedIn = isSignedIn();
    ContactClient::Message message{bugReportTopic, QString(), bugReportPath, std::nullopt};
    if (!signedIn)
        message.sender = ContactClient::Sender{m_name.trimmed(), m_email.trimmed()};
    if (!m_includesLog) {
        message.message = this->message();
        post(message);
        return;
    }
    // Composed in the callback, because m_log holds the new lines only by then.
    loadLog([this, message]() mutable {
        message.message = this->message();
        post(message);
    });
}

void BugReport::post(const ContactClient::Message& message)
{
    // A message that names its sender goes without a token, even if an account has appeared since
    // send() began.
    if (message.sender || !m_account)
        return deliver(message, std::nullopt);
    (*m_account)(this, [this, message](std::expected<QString, ContactError> token) {
        if (!token)
            return fail(token.error());
        deliver(message, *token);
    });
}

void BugReport::fail(const ContactError& error)
{
    m_problem = error.message();
    m_sending = false;
    Q_EMIT changed();
}

void BugReport::deliver(const ContactClient::Message& message, const std::optional<QString>& token)
{
    // The client is given no context object, so its callback checks for itself whether this report
    // still exists.
    QPointer<BugReport> guard(this);
    m_client.send(message, token, [guard, signedIn = !message.sender](std::expected<void, ContactError> result) {
        if (!guard)
            return;
        if (!result)
            return guard->fail(result.error());
        guard->m_sentTo = signedIn ? guard->m_wide.syncEmail().value_or(QStringLiteral("your account's address"))
                                   : guard->m_email.trimmed();
        guard->m_sending = false;
        Q_EMIT guard->changed();
    });
}

void BugReport::reportAnother()
{
    m_description.clear();
    m_showsMessage = false;
    m_sentTo.reset();
    Q_EMIT changed();
}

QString BugReport::compose(const QString& description, const QString& versionsLine,
                           const std::optional<QStringList>& log)
{
    QString text = description.trimmed() + QStringLiteral("\n\n\u2014\n") + versionsLine;
    if (!log || log->isEmpty())
        return text;
    text += QStringLiteral("\n\nThis run's log");

    // A full 9,200-unit description, 4 units of divider and 16 of log title leave 716 units, less
    // the versions line.
    qsizetype budget = textLimit - headerReserve - text.size();
    qsizetype first = log->size();
    // Walks back from the newest line, charging each its length plus a line break, and stops at
    // the first that doesn't fit. Older, shorter lines aren't tried, so what is kept has no gaps.
    while (first > 0) {
        const qsizetype cost = log->at(first - 1).size() + 1;
        if (budget < cost)
            break;
        budget -= cost;
        --first;
    }
    const qsizetype kept = log->size() - first;
    // Reached when the newest line alone is over the budget, or the budget is already negative, as
    // in the preview of an overlong description.
    if (kept == 0)
        return text + QStringLiteral(": too long to send with this.\n");
    if (first > 0)
        text += QStringLiteral(", its last %1 lines (%2 earlier left out):\n").arg(kept).arg(first);
    else
        text += QStringLiteral(":\n");
    return text + log->mid(first).join(u'\n');
}

bool BugReport::isValidEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[^\\s@]+@[^\\s@]+\\.[^\\s@]+\\z"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(email).hasMatch() && emailGraphemeCount(email) <= emailLimit;
}

#include "moc_bug_report.cpp"
