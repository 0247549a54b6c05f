/*
 * Stacks a note over a scrolled column, both sized by hand, as the panel itself has no layout. The
 * scroll fills the panel on each resize. The note's place depends on its text, the panel's size
 * and the look, so placeNote runs after a change to any of them.
 */
#include "codeview/sidebar_panel.h"

#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QVBoxLayout>

SidebarPanel::SidebarPanel(QWidget* parent)
    : KitWidget(parent), m_scroll(new QuietScroll(this)), m_column(new QVBoxLayout),
      m_note(new StyledLabel(QString(), GSFont::bodyCompact, StyledLabel::role(&Palette::dim), this))
{
    m_scroll->setThumbWidth(6);
    auto* content = new QWidget;
    content->setLayout(m_column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The stretch takes up the spare height and so holds the rows at the top; a row added after it
    // would sink to the bottom.
    m_column->addStretch(1);
    m_scroll->setContent(content);
    m_note->setWrapping(0);
    m_note->setAlignment(Qt::AlignCenter);
    // The note lies over the list, so mouse events must pass through it to reach what is below.
    m_note->setAttribute(Qt::WA_TransparentForMouseEvents);
}

StyledLabel& SidebarPanel::note()
{
    // Lets a derived panel apply pending changes first, so the caller doesn't read an outdated
    // note.
    freshen();
    return *m_note;
}

void SidebarPanel::setNote(const QString& text, NoteShown shown)
{
    m_note->setText(text);
    m_note->setVisible(shown == NoteShown::yes);
    placeNote();
}

void SidebarPanel::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    placeNote();
}

bool SidebarPanel::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    // The note's lines follow the text scale.
    if (event->type() == LookScope::changeEventType())
        placeNote();
    return handled;
}

void SidebarPanel::placeNote()
{
    // Centred in the panel, its lines wrapped within an inset of 24.
    const QRect room = rect().adjusted(24, 24, -24, -24);
    // A panel of 300 by 200 leaves a room of 252 by 152. A note 40 high then starts at 24 + 56 =
    // 80, while one that needs 200 is held to 152 and starts at 24.
    const int height = std::min(m_note->heightForWidth(room.width()), room.height());
    m_note->setGeometry(room.left(), room.top() + (room.height() - height) / 2, room.width(), height);
    m_note->raise();
}

#include "moc_sidebar_panel.cpp"
