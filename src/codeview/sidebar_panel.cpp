#include "codeview/sidebar_panel.h"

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
    m_column->addStretch(1);
    m_scroll->setContent(content);
    m_note->setWrapping(0);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setAttribute(Qt::WA_TransparentForMouseEvents);
}

StyledLabel& SidebarPanel::note()
{
    freshen();
    return *m_note;
}

void SidebarPanel::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    m_note->setGeometry(rect().adjusted(24, 24, -24, -24));
    m_note->raise();
}
