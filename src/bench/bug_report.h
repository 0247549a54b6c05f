#pragma once

#include "bench/contact_client.h"
#include "bench/contact_error.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

class AppWide;
class SupabaseAuth;

// The state and rules of the bug report: what was typed, whether this run's log
// goes with it, the text that is sent (also shown as the preview), when Send
// is allowed, and the send itself. The text is held under 10,000 UTF-16 units:
// a description over 9,200 is refused before anything is sent, with the limit
// named in the count, and the log is cut from its oldest end to fit.
class BugReport : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype descriptionLimit = 9200;
    // The count of characters shows above this length.
    static constexpr qsizetype countThreshold = 8700;
    static constexpr qsizetype textLimit = 10000;
    // Room kept free for the log's header.
    static constexpr qsizetype headerReserve = 64;
    static constexpr double logLookBackSeconds = 7200;
    static constexpr qsizetype emailLimit = 320;

    // Reads this run's log lines, oldest first, never empty; it runs away from
    // the interface thread.
    using LogReader = std::function<QStringList()>;
    // Gives the signed-in session's bearer token, or why there is none, to
    // `done` while `context` lives.
    using TokenDone = std::function<void(std::expected<QString, ContactError>)>;
    using TokenSource = std::function<void(const QObject* context, TokenDone done)>;

    // `client` must outlive every send this report starts.
    BugReport(AppWide& wide, ContactClient& client, QString versionsLine, LogReader readLog, QObject* parent = nullptr);

    // The hosted account: a token source while signed in, none while not.
    void setAccount(std::optional<TokenSource> signedIn);
    // Follows the app's session: signed in exactly while its phase is, with
    // the session's own bearer token.
    void followAccount(SupabaseAuth& account);
    bool isSignedIn() const { return m_account.has_value(); }

    QString description() const { return m_description; }
    void setDescription(const QString& text);
    QString name() const { return m_name; }
    void setName(const QString& text);
    QString email() const { return m_email; }
    void setEmail(const QString& text);
    bool includesLog() const { return m_includesLog; }
    void setIncludesLog(bool includes);
    bool showsMessage() const { return m_showsMessage; }
    void setShowsMessage(bool shows);
    const std::optional<QStringList>& log() const { return m_log; }
    bool isSending() const { return m_sending; }
    const std::optional<QString>& sentTo() const { return m_sentTo; }
    const std::optional<QString>& problem() const { return m_problem; }

    // The description's length in UTF-16 units once it passes the threshold;
    // none below it.
    std::optional<qsizetype> characterCount() const;

    // The text that is sent, from the current state; while the log is still
    // being read it stands in one line saying so.
    QString message() const;
    bool canSend() const;

    // Reads the log again on the pool; `then` runs on this object's thread once
    // the lines are in, unless this object is gone.
    void loadLog(std::function<void()> then = {});
    // Sends when canSend() holds: reads the log afresh when it goes along,
    // then posts the report. A failure keeps everything typed.
    void send();
    // Back to an empty description after a send; the rest stays.
    void reportAnother();

    // The description trimmed, two line breaks, an em dash, the versions line,
    // and when there are log lines, "This run's log" with the newest lines that
    // fit, oldest first.
    static QString compose(const QString& description, const QString& versionsLine,
                           const std::optional<QStringList>& log);
    static bool isValidEmail(const QString& email);

Q_SIGNALS:
    // Anything of the state above changed.
    void changed();

private:
    template <class T> void update(T& field, T value);
    // Takes the session's token first when signed in, then delivers. A
    // message that names its sender is one sent signed out.
    void post(const ContactClient::Message& message);
    void deliver(const ContactClient::Message& message, const std::optional<QString>& token);
    void fail(const ContactError& error);

    AppWide& m_wide;
    ContactClient& m_client;
    QString m_versionsLine;
    LogReader m_readLog;
    std::optional<TokenSource> m_account;

    QString m_description;
    QString m_name;
    QString m_email;
    bool m_includesLog = true;
    bool m_showsMessage = false;
    std::optional<QStringList> m_log;
    bool m_sending = false;
    std::optional<QString> m_sentTo;
    std::optional<QString> m_problem;
};
