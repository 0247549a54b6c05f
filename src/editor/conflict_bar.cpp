/*
 * Paints the conflict bar and keeps its three buttons in a row from the left, with the label in
 * the space after them. configure stores the handler, then renews texts, fonts and colours only if
 * the labels or the style differ from those remembered. Button widths follow from the font, so the
 * buttons get their look before layOut places them, and painting reads the last button's geometry
 * to find where the label starts.
 */
#include "editor/conflict_bar.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double barInset = 12;
constexpr double barSpacing = 14;

// The interface face at the editor's size less 1.5, never under 10. The face
// is named, so painting on the editor does not take the editor's own face in
// its place while the bar is measured in another.
QFont barFont(const DiffEditorStyle& style, QFont::Weight weight)
{
    const QString face = QString::fromLatin1(FontFaces::sans);
    // The platform's points for a nominal size of 1, used to turn the editor's size into nominal
    // units before the subtraction. At 0.75, a 12-point editor font is 16 nominal and gives 14.5;
    // a 7.5-point one would give 8.5 and is raised to 10.
    const double pointsPerSize = GSFont::platformFont(face, 1).pointSizeF();
    QFont font = GSFont::platformFont(face, std::max(10.0, style.font.pointSizeF() / pointsPerSize - 1.5));
    font.setWeight(weight);
    return font;
}

QString sideName(const QString& label, const QString& fallback)
{
    return label.isEmpty() ? fallback : label;
}

} // namespace

// A borderless title that points while the pointer is over it.
class ConflictBar::Button : public KitButton {
public:
    Button(QString title, QWidget* parent) : KitButton(parent), m_title(std::move(title))
    {
        setCursor(Qt::PointingHandCursor);
    }

    void setLook(const QFont& font, const QColor& ink)
    {
        m_font = font;
        m_ink = ink;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_font);
        // Rounded up so that a fraction of a pixel does not cut the title.
        return {int(std::ceil(metrics.horizontalAdvance(m_title))), int(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(m_ink);
        painter.drawText(rect(), Qt::AlignCenter, m_title);
    }

private:
    QString m_title;
    QFont m_font;
    QColor m_ink;
};

ConflictBar::ConflictBar(QWidget* parent) : QWidget(parent)
{
    const std::array<std::pair<ConflictChoice, QString>, 3> titles{{
        {ConflictChoice::current, QStringLiteral("Accept Current")},
        {ConflictChoice::incoming, QStringLiteral("Accept Incoming")},
        {ConflictChoice::both, QStringLiteral("Accept Both")},
    }};
    for (const auto& [choice, title] : titles) {
        auto* made = new Button(title, this);
        // The handler is looked up at the click, so configure can replace it without connecting
        // again, and a click before the first configure does nothing.
        connect(made, &KitButton::clicked, this, [this, choice] {
            if (m_choose)
                m_choose(choice);
        });
        // The choice's numeric value is the index. configure relies on this when it gives the
        // tooltips to 0, 1 and 2, and layOut places the buttons in the same order.
        m_buttons.at(size_t(choice)) = made;
    }
}

KitButton& ConflictBar::button(ConflictChoice choice) const
{
    return *m_buttons.at(size_t(choice));
}

void ConflictBar::configure(const ConflictRegion& region, const DiffEditorStyle& style,
                            std::function<void(ConflictChoice)> choose)
{
    // Replaced before the early return, since a new handler may act on another region even when
    // labels and style are the same.
    m_choose = std::move(choose);
    std::pair labels{region.currentLabel, region.incomingLabel};
    if (m_configured && m_configured->first == labels && m_configured->second == style)
        return;
    m_configured = {std::move(labels), style};
    m_fill = style.conflictCurrentMarker;
    const QFont titleFont = barFont(style, QFont::DemiBold);
    for (Button* made : m_buttons)
        made->setLook(titleFont, style.ink);
    m_buttons.at(0)->setToolTip(QStringLiteral("Keep %1 \u2014 the green lines")
                                    .arg(sideName(region.currentLabel, QStringLiteral("this branch's side"))));
    m_buttons.at(1)->setToolTip(QStringLiteral("Keep %1 \u2014 the blue lines")
                                    .arg(sideName(region.incomingLabel, QStringLiteral("the incoming side"))));
    m_buttons.at(2)->setToolTip(QStringLiteral("Keep both: the green lines, then the blue"));
    // A side without a label gets a plain word, so an empty current label and an incoming
    // "feature" read as "current", the arrows, "feature".
    m_label = sideName(region.currentLabel, QStringLiteral("current")) + QStringLiteral("  \u2190\u2192  ") +
              sideName(region.incomingLabel, QStringLiteral("incoming"));
    m_labelFont = barFont(style, QFont::Normal);
    m_labelInk = style.conflictInk;
    // New fonts change the buttons' widths without any resize event, so they are placed again
    // here.
    layOut();
    update();
}

// The buttons keep their width; on a narrow editor the label is cut short
// first.
void ConflictBar::layOut()
{
    double x = barInset;
    for (Button* made : m_buttons) {
        const QSize hint = made->sizeHint();
        made->setGeometry(int(x), (height() - hint.height()) / 2, hint.width(), hint.height());
        x += hint.width() + barSpacing;
    }
}

void ConflictBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void ConflictBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fill);
    const Button* last = m_buttons.back();
    // QRect::right() is the last pixel inside the rectangle, one less than the edge, hence the 1.
    const double left = last->geometry().right() + 1 + barSpacing;
    // When the buttons fill a narrow bar the width stops at 0 instead of going negative.
    const QRectF room(left, 0, std::max(0.0, width() - barInset - left), height());
    painter.setFont(m_labelFont);
    painter.setPen(m_labelInk);
    const QString shown = QFontMetricsF(m_labelFont).elidedText(m_label, Qt::ElideRight, room.width());
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

#include "moc_conflict_bar.cpp"
