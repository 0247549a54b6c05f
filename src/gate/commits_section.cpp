/*
 * Lists the change's commits, one row each, with the message headline added when the state asks
 * for it. The toggle button flips that flag in the state, and refresh() compares the state with
 * the commits and flag last shown to decide whether to rebuild the rows. A change of look also
 * forces a rebuild, through event().
 */
#include "gate/commits_section.h"

#include "gate/gate_view_state.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

const GSFont commitOidFont = GSFontStyles::monoStyle(10.5, GSFont::TextStyle::caption2);
const GSFont commitAgeFont = GSFontStyles::monoStyle(10, GSFont::TextStyle::caption2);
const GSFont commitMessageFont = GSFontStyles::sansStyle(12, GSFont::TextStyle::caption, 1.4);

} // namespace

CommitsSection::CommitsSection(GateViewState& state, GateSideActions& actions, QWidget* parent)
    : GateSideSection(state, actions, parent), m_rows(new QVBoxLayout),
      m_hidden(new StyledLabel(u"Messages hidden while you read. They say what you meant, which is the thing this "
                               u"gate exists to get past."_s,
                               GSFont::small, StyledLabel::role(&Palette::ink2), this)),
      m_toggle(new QuietButton(QString(), GSFont::small, std::nullopt, this))
{
    m_hidden->setWrapping(0);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(9);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(new StyledLabel(u"COMMITS"_s, GSFont::label, StyledLabel::role(&Palette::dim), this));
    column->addLayout(m_rows);
    column->addWidget(m_hidden);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    // Flips the flag in the state and leaves m_showsMessages alone, since refresh() needs the old
    // value there to notice the change.
    connect(m_toggle, &KitButton::clicked, this, [this] { m_state.setShowCommits(!m_state.showCommits()); });
    refresh();
}

bool CommitsSection::event(QEvent* event)
{
    const bool handled = GateSideSection::event(event);
    // The rows take the new look when they are made again.
    if (event->type() == LookScope::changeEventType()) {
        // Emptying the remembered commits makes the comparison in refresh() fail, which forces new
        // rows. If the change has no commits the lists still match, but then there is no row to
        // restyle.
        m_commits.clear();
        refresh();
    }
    return handled;
}

// Collects the labels found in each row: the id, the age if there is one, and the message if
// shown. It relies on m_rows holding nothing but row widgets, because a spacer or nested layout
// would give a null widget here.
QList<QStringList> CommitsSection::rowTexts() const
{
    QList<QStringList> texts;
    for (int index = 0; index < m_rows->count(); ++index) {
        QStringList row;
        for (const QWidget* child : m_rows->itemAt(index)->widget()->findChildren<QWidget*>()) {
            if (const auto* label = qobject_cast<const StyledLabel*>(child))
                row.append(label->text());
            else if (const auto* oid = qobject_cast<const QLabel*>(child))
                row.append(oid->text());
        }
        texts.append(row);
    }
    return texts;
}

void CommitsSection::refresh()
{
    const QList<CachedCommit>& commits = m_state.subject().commits;
    const bool shows = m_state.showCommits();
    if (commits != m_commits || shows != m_showsMessages) {
        m_commits = commits;
        m_showsMessages = shows;
        clearRows(m_rows);
        // Taken once for the whole pass, so the ages of all rows are measured from the same
        // moment.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const CachedCommit& commit : commits)
            m_rows->addWidget(commitRow(commit, shows ? Message::shown : Message::hidden, now));
    }
    m_hidden->setVisible(!shows);
    m_toggle->setTitle(shows ? u"Hide the messages"_s : u"Show the messages"_s);
}

QWidget* CommitsSection::commitRow(const CachedCommit& commit, Message message, const QDateTime& now)
{
    const bool withMessage = message == Message::shown;
    auto* row = new QWidget(this);
    auto* column = new QVBoxLayout(row);
    // The extra 3 below a message adds to the row spacing of 9, so 12 separates it from the next
    // commit's id.
    column->setContentsMargins(0, 0, 0, withMessage ? 3 : 0);
    column->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    // The short id can be selected and copied.
    auto* oid = new QLabel(commit.oid.left(7), row);
    // Keeps QLabel from guessing whether the string is rich text.
    oid->setTextFormat(Qt::PlainText);
    oid->setTextInteractionFlags(Qt::TextSelectableByMouse);
    oid->setFont(styled(commitOidFont).font());
    // The colour is written into the style sheet as a fixed name and would not follow a new look
    // by itself, which is why event() has the rows made again.
    oid->setStyleSheet(u"QLabel { color: %1; }"_s.arg(look().palette.ink3.name()));
    line->addWidget(oid);
    line->addStretch(1);
    // A commit with no age text gets a row with the id alone.
    if (const std::optional<QString> age = commit.agoText(now, m_calendar))
        line->addWidget(new StyledLabel(*age, commitAgeFont, StyledLabel::role(&Palette::dim), row));
    column->addLayout(line);
    if (withMessage) {
        // This local hides the parameter of the same name, whose value already sits in
        // withMessage.
        auto* message =
            new StyledLabel(commit.messageHeadline, commitMessageFont, StyledLabel::role(&Palette::ink2), row);
        message->setWrapping(0);
        column->addWidget(message);
    }
    return row;
}

#include "moc_commits_section.cpp"
