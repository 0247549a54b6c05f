#include "codeview/terminal_tab.h"

#include "codeview/tab_close_button.h"
#include "terminal/shell_session.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QString terminalTabGlyph = QString(QChar(0xf120));
constexpr double terminalTabPadding = 10;
constexpr double terminalTabSpacing = 6;
constexpr double terminalTabTitleWidth = 220;
constexpr double terminalTabHeight = 24;

QFont terminalTabGlyphFont()
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 10);
}

} // namespace

TerminalTab::TerminalTab(ShellSession& session, QWidget* parent)
    : KitButton(parent), m_session(session), m_close(new TabCloseButton(this))
{
    setObjectName(QStringLiteral("terminalTab"));
    m_close->setObjectName(QStringLiteral("terminalTabClose"));
    connect(m_close, &TabCloseButton::clicked, this, &TerminalTab::closeClicked);
    connect(&session, &ShellSession::titleChanged, this, [this] {
        updateGeometry();
        refresh();
    });
    refresh();
}

void TerminalTab::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    refresh();
}

void TerminalTab::refresh()
{
    setToolTip(m_session.title());
    m_close->setState({.shown = m_active || isHovering()});
    m_close->setToolTip(QStringLiteral("Close this terminal \u2014 and whatever is running in it"));
    update();
}

QFont TerminalTab::titleFont() const
{
    QFont font = GSFont::platformFont(QString::fromLatin1(FontFaces::mono), 9.5 * look().textScale);
    font.setBold(true);
    return font;
}

QString TerminalTab::shownTitle() const
{
    return QFontMetricsF(titleFont()).elidedText(m_session.title(), Qt::ElideMiddle,
                                                 terminalTabTitleWidth * look().textScale);
}

QSize TerminalTab::sizeHint() const
{
    const double glyph = KitPainting::textSize(terminalTabGlyph, terminalTabGlyphFont()).width();
    const double title = QFontMetricsF(titleFont()).horizontalAdvance(shownTitle());
    const double width = terminalTabPadding * 2 + glyph + title + m_close->width() + terminalTabSpacing * 2;
    const double height = std::max(terminalTabHeight, QFontMetricsF(titleFont()).height() + 6);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

bool TerminalTab::event(QEvent* event)
{
    const bool handled = KitButton::event(event);
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        refresh();
    return handled;
}

void TerminalTab::resizeEvent(QResizeEvent* event)
{
    KitButton::resizeEvent(event);
    m_close->move(width() - int(terminalTabPadding) - m_close->width() + 4, (height() - m_close->height()) / 2);
}

void TerminalTab::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_active) {
        KitPainting::fillRounded(painter, QRectF(rect()), 5, palette.sunk);
    } else if (isHovering()) {
        QColor hover = palette.cardh;
        hover.setAlphaF(0.5f);
        KitPainting::fillRounded(painter, QRectF(rect()), 5, hover);
    }
    const QFont glyphFont = terminalTabGlyphFont();
    const double glyph = KitPainting::textSize(terminalTabGlyph, glyphFont).width();
    KitPainting::drawText(painter, QRectF(terminalTabPadding, 0, glyph, height()), terminalTabGlyph, glyphFont,
                          m_active ? palette.accent : palette.dim);
    const double left = terminalTabPadding + glyph + terminalTabSpacing;
    KitPainting::drawText(painter, QRectF(left, 0, m_close->x() - left, height()), shownTitle(), titleFont(),
                          m_active ? palette.ink : palette.ink3);
}

#include "moc_terminal_tab.cpp"
