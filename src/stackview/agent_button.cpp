/*
 * Paints a small rounded teal button with one centred icon, which takes its size from the fixed
 * size hint and leaves the click to the screen that places it.
 */
#include "stackview/agent_button.h"

#include "stack/stack_color.h"
#include "ui/kit_painting.h"

#include <QPainter>

using namespace Qt::StringLiterals;

AgentButton::AgentButton(QWidget* parent) : KitButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(u"Hand to an agent"_s);
    setToolTip(u"Hand this upgrade to an agent: its own branch and worktree, started on Tavrin's brief"_s);
    setCursor(Qt::PointingHandCursor);
}

void AgentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), 6, StackColor::faded(StackColor::stackTeal, isHovering() ? 0.34 : 0.18));
    painter.setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 12));
    painter.setPen(StackColor::stackPaper);
    // The code point lies in Unicode's private use area, so it has a meaning only in the icon font
    // set above; another font would show a blank or a placeholder.
    painter.drawText(rect(), Qt::AlignCenter, QString(QChar(0xF544)));
}

#include "moc_agent_button.cpp"
