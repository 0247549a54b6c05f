#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// What a checkout's chat composer holds before it is sent: the text as typed
// and the files that go with it, in the order they were added.
struct ChatDraft {
    QString text;
    QStringList attachments;

    bool isEmpty() const { return text.isEmpty() && attachments.isEmpty(); }
    friend bool operator==(const ChatDraft&, const ChatDraft&) = default;
};

// The drafts of every checkout's chat, app-wide, so a draft outlives the view
// that showed it (the pane showing another checkout, the terminal for a
// while), and texts other parts hand to a checkout's composer until its chat
// view takes them. Keyed by the checkout's standardized path; on the
// interface thread.
class ChatDrafts : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    ChatDraft draft(const QString& checkout) const;
    void setDraft(const QString& checkout, const ChatDraft& draft);

    // Hands `text` to the checkout's composer; texts handed before it was
    // taken are kept, each after a blank line.
    void hand(const QString& checkout, const QString& text);
    // The text handed to the checkout's composer, taken out.
    std::optional<QString> takeHanded(const QString& checkout);

Q_SIGNALS:
    // A text was handed to the checkout (its standardized path).
    void handed(const QString& checkout);

private:
    QHash<QString, ChatDraft> m_drafts;
    QHash<QString, QString> m_handed;
};
