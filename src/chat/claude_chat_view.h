#pragma once

#include "agents/chat_drafts.h"
#include "chat/chat_bottom.h"
#include "chat/chat_row.h"
#include "screenkit/address_opener.h"
#include "ui/kit_widget.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ChatTranscript;
class HeadlessSessions;
class QLabel;
class QVBoxLayout;
struct HeadlessSession;

// The chat view of Claude Code: the headless agent session of one checkout as a
// conversation: the transcript of its rows, a line with the last problem, and
// below a hairline whatever the session needs from the user next — the answer
// to a question, a decision on a tool call, or else the composer. The view
// follows the session the registry shows for the checkout, whichever that
// becomes, and starts none itself.
//
// The region below the hairline is made by the pane that holds the view
// (setBottomMaker), each time what it must show changes: another kind, or
// another waiting request. The composer's draft and the last problem live here,
// the draft kept with the checkout in the registry's drafts, so it outlives
// this view and a change of the shown session.
class ClaudeChatView : public KitWidget {
    Q_OBJECT

public:
    // Makes the widget of the bottom region for `bottom`; the view owns it.
    using BottomMaker = std::function<QWidget*(const ChatBottom& bottom, ClaudeChatView& view)>;

    // `chatOnlyOn` is the branch on which the agent only reads and plans
    // here; the empty state's texts say so.
    ClaudeChatView(HeadlessSessions& sessions, QString checkout, std::optional<QString> chatOnlyOn,
                   QWidget* parent = nullptr);
    ~ClaudeChatView() override;

    // The checkout moved to another branch: an empty chat says what the
    // agent does on this one.
    void setChatOnlyOn(const std::optional<QString>& chatOnlyOn);

    HeadlessSessions& sessions() const { return m_sessions; }
    const QString& checkout() const { return m_checkout; }
    // The session shown for the checkout, read anew; none before the first
    // message.
    const HeadlessSession* session() const;

    // The composer's text and files.
    ChatDraft draft() const;
    void setDraft(const ChatDraft& draft);

    // The message of the last failure, shown until closed or cleared.
    const std::optional<QString>& problem() const { return m_problem; }
    void setProblem(std::optional<QString> problem);

    void setBottomMaker(BottomMaker maker);
    const ChatBottom& bottom() const { return m_bottom; }
    // The bottom region's widget; none until a maker is set.
    QWidget* bottomWidget() const { return m_bottomWidget; }
    // Gives the keyboard to the bottom region: the composer's field or the
    // card that waits.
    void takeKeyboard();

    ChatTranscript& transcript() const { return *m_transcript; }
    // How links in replies are opened: web pages at once, the app's own links
    // after asking, nothing else.
    void setOpener(AddressOpener opener);

Q_SIGNALS:
    void draftChanged();
    // A text handed to the composer was added to the draft: the composer
    // takes the keyboard.
    void draftHandedOver();
    void problemChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void follow();
    void recorded(const AgentEvent& event);
    void readRows(const HeadlessSession& session);
    void takeHandedDraft();
    void placeBottom();
    // A card that waits for an answer takes the keyboard once it stands in
    // the chat and whenever the chat comes to the front again.
    void keyboardToCard();
    void restyle();

    HeadlessSessions& m_sessions;
    QString m_checkout;
    std::optional<QString> m_chatOnlyOn;
    std::optional<QString> m_problem;
    BottomMaker m_bottomMaker;
    ChatBottom m_bottom;
    QPointer<QWidget> m_bottomWidget;
    // The id of the session the transcript shows; none for the empty state.
    std::optional<QString> m_shownID;
    // The shown session's rows, and the numbers of the events read into them.
    ChatRows m_rows;
    qint64 m_firstSeq = 0;
    qint64 m_lastSeq = 0;

    QVBoxLayout* m_layout;
    ChatTranscript* m_transcript;
    QWidget* m_problemRow;
    QLabel* m_problemText;
    QWidget* m_problemClose;
    QWidget* m_hairline;
};
