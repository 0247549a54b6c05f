/*
 * Keeps a transcript, a problem line and a bottom region in step with the session the registry
 * shows for one checkout. Signals drive it: a change in the registry runs follow(), which rebuilds
 * the rows when another session or none is shown, and a recorded event runs recorded(), which adds
 * that event to the rows or reads them all again. Both lead to placeBottom(), which swaps the
 * bottom widget when the session needs something else. m_shownID, m_firstSeq and m_lastSeq say
 * which session and events m_rows stands for, so they have to change together with it.
 */
#include "chat/claude_chat_view.h"

#include "agents/headless_sessions.h"
#include "chat/chat_transcript.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const GSFont problemStyle = GSFont::small;
const GSFont closeGlyph{QString::fromLatin1(FontFaces::iconSolid), 10};
constexpr int problemSide = 16;
constexpr int problemVertical = 6;
constexpr int problemSpacing = 8;
// The second scroll lands once rows made for new events are laid out.
constexpr int settleScroll = 150;

// Without a branch the general text is given; with one, its name goes into the sentence, so "main"
// reads "On main, Claude reads, plans and runs releases".
ChatTranscript::EmptyState emptyState(const std::optional<QString>& chatOnlyOn)
{
    if (!chatOnlyOn)
        return {u"What should Claude do?"_s,
                u"It runs here with your own setup and subscription, and asks before anything your settings don't "
                "already allow."_s};
    return {u"Ask Claude about this code, or plan the next piece of work."_s,
            u"On "_s + *chatOnlyOn +
                u", Claude reads, plans and runs releases, but doesn't change files. Ask it to hand the work off and "
                "it starts on a branch of its own."_s};
}

} // namespace

ClaudeChatView::ClaudeChatView(HeadlessSessions& sessions, QString checkout, std::optional<QString> chatOnlyOn,
                               QWidget* parent)
    : KitWidget(parent), m_sessions(sessions), m_checkout(std::move(checkout)), m_chatOnlyOn(std::move(chatOnlyOn)),
      m_layout(new QVBoxLayout(this)), m_transcript(new ChatTranscript(this)), m_problemRow(new QWidget(this)),
      m_problemText(new QLabel(m_problemRow)), m_hairline(new Hairline(Qt::Horizontal, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_transcript, 1);

    auto* problem = new QHBoxLayout(m_problemRow);
    problem->setContentsMargins(problemSide, problemVertical, problemSide, problemVertical);
    problem->setSpacing(problemSpacing);
    m_problemText->setWordWrap(true);
    // Plain text, so a message with angle brackets or tags is shown as written rather than read as
    // rich text.
    m_problemText->setTextFormat(Qt::PlainText);
    auto* close = new QuietButton(QString(QChar(0xF00D)), closeGlyph, std::nullopt, m_problemRow);
    close->setAccessibleName(u"Close the problem"_s);
    connect(close, &QuietButton::clicked, this, [this] { setProblem(std::nullopt); });
    m_problemClose = close;
    problem->addWidget(m_problemText, 1, Qt::AlignTop);
    problem->addWidget(close, 0, Qt::AlignTop);
    m_problemRow->hide();
    m_layout->addWidget(m_problemRow);
    // placeBottom() appends its widget to this layout, so whatever is added last here stands right
    // above the bottom region.
    m_layout->addWidget(m_hairline);

    connect(&m_sessions, &HeadlessSessions::recorded, this, &ClaudeChatView::recorded);
    connect(&m_sessions, &HeadlessSessions::changed, this, [this] { follow(); });
    connect(&m_sessions.drafts(), &ChatDrafts::handed, this, [this] { takeHandedDraft(); });
    restyle();
    // The signals tell of later changes, so a session that already runs is taken up here.
    follow();
}

ClaudeChatView::~ClaudeChatView() = default;

const HeadlessSession* ClaudeChatView::session() const
{
    return m_sessions.session(m_checkout);
}

ChatDraft ClaudeChatView::draft() const
{
    return m_sessions.drafts().draft(m_checkout);
}

void ClaudeChatView::setDraft(const ChatDraft& draft)
{
    // An equal draft ends here without a signal, so a listener of draftChanged that writes the
    // same draft back starts no loop.
    if (draft == this->draft())
        return;
    m_sessions.drafts().setDraft(m_checkout, draft);
    Q_EMIT draftChanged();
}

void ClaudeChatView::setProblem(std::optional<QString> problem)
{
    if (m_problem == problem)
        return;
    m_problem = std::move(problem);
    m_problemText->setText(m_problem.value_or(QString()));
    m_problemRow->setVisible(m_problem.has_value());
    Q_EMIT problemChanged();
}

void ClaudeChatView::setBottomMaker(BottomMaker maker)
{
    m_bottomMaker = std::move(maker);
    // Deleting clears the QPointer, which makes placeBottom() build a widget with the new maker
    // even when the bottom itself is unchanged.
    delete m_bottomWidget;
    placeBottom();
}

void ClaudeChatView::setOpener(AddressOpener opener)
{
    m_transcript->setOpener(std::move(opener));
}

void ClaudeChatView::setChatOnlyOn(const std::optional<QString>& chatOnlyOn)
{
    if (chatOnlyOn == m_chatOnlyOn)
        return;
    m_chatOnlyOn = chatOnlyOn;
    // Reaches the transcript through the branch for no session; with a session shown, its rows and
    // scroll stay as they are.
    follow();
}

void ClaudeChatView::follow()
{
    const HeadlessSession* shown = session();
    const std::optional<QString> id = shown ? std::optional(shown->id) : std::nullopt;
    // Without a session this runs each time, even if none was shown before, so that the empty text
    // follows m_chatOnlyOn. The same session again keeps its rows and its scroll.
    if (id != m_shownID || !shown) {
        // Another session, or none: its rows from the start, seen to the end.
        m_shownID = id;
        if (shown)
            readRows(*shown);
        else
            m_rows = ChatRows();
        m_transcript->setRows(m_rows.rows());
        m_transcript->setEmptyState(shown ? std::nullopt : std::optional(emptyState(m_chatOnlyOn)));
        m_transcript->scrollTo(std::nullopt, ChatTranscript::Anchor::bottom);
    }
    // Outside the branch above, since the status changes while the session stays the same.
    m_transcript->setWorking(shown && shown->status == AgentSessionStatus::working);
    placeBottom();
}

void ClaudeChatView::recorded(const AgentEvent& event)
{
    const HeadlessSession* shown = session();
    // No session now and none shown before: the empty state already stands.
    if (!shown && !m_shownID)
        return;
    if (!shown || shown->id != m_shownID) {
        // A session of this checkout that was not shown may be the one to show
        // now (a new one started).
        follow();
        return;
    }
    if (event.session != shown->id)
        return;
    const QList<ChatRow>& before = m_transcript->rows();
    // The id is copied before the rows change, because `before` refers to the transcript's own
    // list.
    const std::optional<QString> seen = before.isEmpty() ? std::nullopt : std::optional(before.constLast().id);
    // The rows are a fold over the events, so the next event adds to them; a
    // session that let its oldest events go is read again whole.
    if (shown->events.isEmpty() || shown->events.constFirst().seq != m_firstSeq || event.seq != m_lastSeq + 1) {
        // Example: with events 1 to 40 read, event 43 leaves a gap, event 40 would be counted
        // twice, and a list that now starts at 5 has lost rows; each of these reads everything
        // again.
        readRows(*shown);
        m_transcript->setRows(m_rows.rows());
    } else {
        m_lastSeq = event.seq;
        m_transcript->apply(m_rows.rows(), m_rows.add(event));
    }
    m_transcript->setWorking(shown->status == AgentSessionStatus::working);
    const QList<ChatRow>& after = m_transcript->rows();
    // The view moves when the last row is a different one; an event that changes rows in place
    // leaves the reader where they are.
    if (!after.isEmpty() && after.constLast().id != seen) {
        // A new reply is read from its start; anything else shows the end.
        const std::optional<QString> reply = ChatRows::firstNewReply(after, seen);
        const auto anchor = reply ? ChatTranscript::Anchor::top : ChatTranscript::Anchor::bottom;
        m_transcript->scrollTo(reply, anchor);
        // The transcript is the timer's context, so the call is dropped if it is destroyed first.
        // The row and anchor are copied, as this function has returned by then.
        QTimer::singleShot(settleScroll, m_transcript,
                           [transcript = m_transcript, reply, anchor] { transcript->scrollTo(reply, anchor); });
    }
    placeBottom();
}

void ClaudeChatView::readRows(const HeadlessSession& session)
{
    m_rows = ChatRows();
    for (const AgentEvent& event : session.events)
        m_rows.add(event);
    // Both numbers come from the list just read rather than from the event that caused the
    // reading, so they match the rows; an empty list gives 0 and 0.
    m_firstSeq = session.events.isEmpty() ? 0 : session.events.constFirst().seq;
    m_lastSeq = session.events.isEmpty() ? 0 : session.events.constLast().seq;
}

void ClaudeChatView::takeHandedDraft()
{
    const std::optional<QString> text = m_sessions.drafts().takeHanded(m_checkout);
    if (!text)
        return;
    ChatDraft next = draft();
    // What the user already typed is kept: "Fix it" with "Add a test" handed over becomes two
    // paragraphs with an empty line between them.
    next.text = next.text.isEmpty() ? *text : next.text + u"\n\n"_s + *text;
    setDraft(next);
    // After setDraft(), so a listener that reads draft() finds the joined text.
    Q_EMIT draftHandedOver();
}

void ClaudeChatView::placeBottom()
{
    const ChatBottom bottom = ChatBottom::of(session());
    // The same bottom keeps its widget, so events that ask nothing new of the user don't disturb
    // its contents or focus.
    if (m_bottomWidget && bottom == m_bottom)
        return;
    // Stored before the maker is looked at, so bottom() is right even when no maker is set.
    m_bottom = bottom;
    if (!m_bottomMaker)
        return;
    delete m_bottomWidget;
    m_bottomWidget = m_bottomMaker(m_bottom, *this);
    // A maker may return null; the next placeBottom() then asks it again, since the pointer is
    // still empty.
    if (m_bottomWidget)
        m_layout->addWidget(m_bottomWidget);
    keyboardToCard();
}

void ClaudeChatView::keyboardToCard()
{
    // The agent waits on nothing else, and Return or Escape would otherwise
    // go to whatever had the keys (a terminal's shell, a list).
    if (m_bottom.kind != ChatBottom::Kind::composer && isVisible())
        takeKeyboard();
}

void ClaudeChatView::takeKeyboard()
{
    // Once the bottom stands in the chat, which a new one does at the next turn.
    QTimer::singleShot(0, this, [this] {
        // Checked when the timer fires, not when it was set: the view may be hidden by then, and
        // the widget that gets the focus is the one standing at that moment.
        if (m_bottomWidget && isVisible())
            m_bottomWidget->setFocus(Qt::OtherFocusReason);
    });
}

void ClaudeChatView::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    // Picks up a text that was handed over before this view existed to hear the signal.
    takeHandedDraft();
    keyboardToCard();
}

void ClaudeChatView::restyle()
{
    const Look shown = look();
    m_problemText->setFont(GSFont::whole(styled(problemStyle).font()));
    QPalette colours = m_problemText->palette();
    colours.setColor(QPalette::WindowText, shown.palette.danger);
    m_problemText->setPalette(colours);
}

bool ClaudeChatView::event(QEvent* event)
{
    // Colours and fonts set on the label don't follow the look by themselves, so they are set
    // again; the event still goes on to the base class.
    if (event->type() == LookScope::changeEventType())
        restyle();
    return KitWidget::event(event);
}

void ClaudeChatView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.panel);
}

#include "moc_claude_chat_view.cpp"
