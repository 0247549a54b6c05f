/*
 * Draws the strip for the latest burst of agent changes and wires its two buttons back to
 * AgentChanges. Both of that object's signals lead to follow(), which reads the burst again,
 * stores the texts for painting, and shows and places the buttons. A click acts on AgentChanges
 * alone, and the strip catches up through those signals. Painting and placing use the same sizes
 * and insets, so the text stays clear of the buttons.
 */
#include "board/agent_change_strip.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_endpoint.h"
#include "ui/font_faces.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const GSFont stripTextStyle = GSFont::small;
constexpr double stripGlyphSize = 11, stripControl = 22, stripSpacing = 10;
constexpr double stripInsetY = 7, stripLeading = 30, stripTrailing = 16;
const QString agentGlyph = QString(QChar(0xF544));

QFont stripGlyphFont()
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), stripGlyphSize);
}

// A glyph in a 22-point frame that lights up under the pointer.
class StripGlyphButton : public KitButton {
public:
    StripGlyphButton(QChar glyph, QWidget* parent) : KitButton(parent), m_glyph(glyph)
    {
        setFixedSize(int(stripControl), int(stripControl));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = look().palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isHovering())
            KitPainting::fillRounded(painter, QRectF(rect()), 5, palette.cardh);
        const QSizeF size = KitPainting::textSize(m_glyph, stripGlyphFont());
        const QRectF centred((width() - size.width()) / 2, 0, size.width() + 1, height());
        KitPainting::drawText(painter, centred, m_glyph, stripGlyphFont(), isHovering() ? palette.ink : palette.dim);
    }

private:
    QString m_glyph;
};

} // namespace

AgentChangeStrip::AgentChangeStrip(AgentChanges& changes, QWidget* parent) : KitWidget(parent), m_changes(changes)
{
    setObjectName(QStringLiteral("agentChangeStrip"));
    m_undo = new StripGlyphButton(QChar(0xF2EA), this);
    m_undo->setObjectName(QStringLiteral("agentChangeUndo"));
    connect(m_undo, &KitButton::clicked, &m_changes, &AgentChanges::undoBurst);
    m_dismiss = new StripGlyphButton(QChar(0xF00D), this);
    m_dismiss->setObjectName(QStringLiteral("agentChangeDismiss"));
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    // Showing no change is how the strip is dismissed; it hides once follow() finds the burst
    // empty.
    connect(m_dismiss, &KitButton::clicked, this, [this] { m_changes.show(std::nullopt); });
    connect(&m_changes, &AgentChanges::changesChanged, this, &AgentChangeStrip::follow);
    connect(&m_changes, &AgentChanges::shownIDChanged, this, &AgentChangeStrip::follow);
    // Sets the first state. It must come after both buttons are made, since follow() and place()
    // use them.
    follow();
}

// The last entry of the burst is the newest change. An empty burst hides the strip but leaves the
// old texts in place, so lineText() still returns them while it is hidden.
void AgentChangeStrip::follow()
{
    const QList<AgentChanges::Change> burst = m_changes.burst();
    setVisible(!burst.isEmpty());
    if (burst.isEmpty())
        return;
    const AgentChanges::Change& newest = burst.last();
    const qsizetype count = burst.size();
    m_name = AgentEndpoint::agentName(newest.client);
    m_line = m_name + u' ' + newest.summary;
    // The newest change is told in full, so a burst of 3 adds "and 2 more".
    m_more = count >= 2 ? QStringLiteral("and %1 more").arg(count - 1) : QString();
    m_undo->setVisible(m_changes.burstCanUndo());
    m_undo->setToolTip(count == 1 ? QStringLiteral("Undo") : QStringLiteral("Undo all %1").arg(count));
    m_undo->setAccessibleName(count == 1 ? QStringLiteral("Undo") : QStringLiteral("Undo all %1 changes").arg(count));
    updateGeometry();
    place();
    update();
}

// The taller of the text line and the 22-point buttons, with 7 above and below and one more for
// the rule on top: a line lower than the buttons gives 22 + 14 + 1 = 37.
QSize AgentChangeStrip::sizeHint() const
{
    const double line = QFontMetricsF(styled(stripTextStyle).font()).height();
    return {400, int(std::ceil(std::max(line, stripControl) + 2 * stripInsetY)) + 1};
}

void AgentChangeStrip::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    place();
}

// Works inwards from the right edge, below the one-point rule. In a strip of 400 by 37, y is 1 +
// (36 - 22) / 2 = 8, Dismiss goes to 400 - 16 - 22 = 362 and Undo 32 further left, to 330. Dismiss
// stays put when Undo is hidden.
void AgentChangeStrip::place()
{
    const int y = 1 + (height() - 1 - int(stripControl)) / 2;
    int x = width() - int(stripTrailing) - int(stripControl);
    m_dismiss->move(x, y);
    x -= int(stripSpacing + stripControl);
    m_undo->move(x, y);
}

void AgentChangeStrip::paintEvent(QPaintEvent*)
{
    const Palette& palette = look().palette;
    QPainter painter(this);
    painter.fillRect(rect(), palette.col);
    painter.fillRect(QRectF(0, 0, width(), 1), palette.rule);
    const QRectF body(stripLeading, 1, width() - stripLeading - stripTrailing, height() - 1);
    double x = body.left();
    const double glyphWidth = KitPainting::textSize(agentGlyph, stripGlyphFont()).width();
    KitPainting::drawText(painter, QRectF(x, body.top(), glyphWidth + 1, body.height()), agentGlyph, stripGlyphFont(),
                          palette.accent);
    x += glyphWidth + stripSpacing;
    const QFont font = styled(stripTextStyle).font();
    const QFontMetricsF metrics(font);
    const double moreWidth = m_more.isEmpty() ? 0 : metrics.horizontalAdvance(m_more) + stripSpacing;
    // The controls on the right keep their room; the line gives way in its middle.
    const double controls = 2 * stripControl + 2 * stripSpacing + 8;
    // At a width of 400 the body ends at 384 and the controls take 72, so the texts end by 312,
    // which is 18 short of Undo. A very narrow strip gets no room rather than a negative one.
    const double room = std::max(0.0, body.right() - controls - moreWidth - x);
    const QString line = metrics.elidedText(m_line, Qt::ElideMiddle, room);
    // When the cut reaches into the name, the line no longer starts with it; the name part is then
    // empty and the whole line is drawn in the second colour.
    const QString name = line.startsWith(m_name) ? m_name : QString();
    const double nameWidth = metrics.horizontalAdvance(name);
    KitPainting::drawText(painter, QRectF(x, body.top(), nameWidth + 1, body.height()), name, font, palette.ink);
    KitPainting::drawText(painter, QRectF(x + nameWidth, body.top(), room, body.height()), line.mid(name.size()), font,
                          palette.ink2);
    // Placed after the line as cut, not as stored, so it follows the text directly however short
    // that is.
    if (!m_more.isEmpty())
        KitPainting::drawText(
            painter, QRectF(x + metrics.horizontalAdvance(line) + stripSpacing, body.top(), moreWidth, body.height()),
            m_more, font, palette.dim);
}

#include "moc_agent_change_strip.cpp"
