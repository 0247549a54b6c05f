#include "chat/question_option.h"

#include "ui/kit_painting.h"

#include <QPainter>
#include <QTextLayout>

namespace {

constexpr double optionPaddingX = 8;
constexpr double optionPaddingY = 6;
constexpr double optionMark = 11;
constexpr double optionGap = 8;
constexpr double optionLineGap = 2;
constexpr double optionRadius = 5;

} // namespace

QuestionOption::QuestionOption(QString label, std::optional<QString> description, Mark mark, QWidget* parent)
    : KitButton(parent), m_label(std::move(label)),
      m_description(description && !description->isEmpty() ? description : std::nullopt), m_mark(mark)
{
    setAccessibleName(m_label);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QuestionOption::setPicked(bool picked)
{
    if (picked == m_picked)
        return;
    m_picked = picked;
    update();
}

double QuestionOption::textWidth(int width) const
{
    return std::max(40.0, width - 2 * optionPaddingX - optionMark - optionGap);
}

QRectF QuestionOption::descriptionRect(int width) const
{
    if (!m_description)
        return {};
    const QFontMetricsF metrics(styled(GSFont::small).font());
    const double room = textWidth(width);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, *m_description);
    const double top = optionPaddingY + QFontMetricsF(styled(GSFont::body).font()).height() + optionLineGap;
    return {optionPaddingX + optionMark + optionGap, top, room, bounds.height()};
}

int QuestionOption::heightForWidth(int width) const
{
    const double label = QFontMetricsF(styled(GSFont::body).font()).height();
    const QRectF description = descriptionRect(width);
    return int(std::ceil(m_description ? description.bottom() + optionPaddingY : label + 2 * optionPaddingY));
}

QSize QuestionOption::sizeHint() const
{
    const double label = KitPainting::textSize(m_label, styled(GSFont::body).font()).width();
    const int width = int(std::ceil(2 * optionPaddingX + optionMark + optionGap + label));
    return {width, heightForWidth(std::max(width, 240))};
}

QSize QuestionOption::minimumSizeHint() const
{
    return {120, heightForWidth(120)};
}

void QuestionOption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    KitPainting::fillRounded(painter, rect(), optionRadius, m_picked ? palette.cardh : palette.sunk);

    const QFont labelFont = styled(GSFont::body).font();
    const double lineHeight = QFontMetricsF(labelFont).height();
    // The mark sits on the label's line.
    const QRectF mark(optionPaddingX, optionPaddingY + (lineHeight - optionMark) / 2, optionMark, optionMark);
    const QColor markColour = m_picked ? palette.accent : palette.dim;
    painter.setPen(QPen(markColour, 1.2));
    painter.setBrush(Qt::NoBrush);
    const QRectF inner = mark.adjusted(0.6, 0.6, -0.6, -0.6);
    switch (m_mark) {
    case Mark::round:
        painter.drawEllipse(inner);
        if (m_picked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(markColour);
            painter.drawEllipse(inner.adjusted(2.4, 2.4, -2.4, -2.4));
        }
        break;
    case Mark::square:
        if (m_picked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(markColour);
            painter.drawRoundedRect(inner, 2, 2);
            painter.setPen(QPen(palette.bg, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(
                QPolygonF{{inner.left() + inner.width() * 0.22, inner.center().y()},
                          {inner.left() + inner.width() * 0.43, inner.bottom() - inner.height() * 0.25},
                          {inner.right() - inner.width() * 0.2, inner.top() + inner.height() * 0.25}});
        } else {
            painter.drawRoundedRect(inner, 2, 2);
        }
        break;
    }

    const double left = optionPaddingX + optionMark + optionGap;
    const double room = textWidth(width());
    KitPainting::drawText(painter, QRectF(left, optionPaddingY, room, lineHeight),
                          QFontMetricsF(labelFont).elidedText(m_label, Qt::ElideRight, room), labelFont, palette.ink);
    if (m_description) {
        painter.setFont(styled(GSFont::small).font());
        painter.setPen(palette.dim);
        painter.drawText(descriptionRect(width()), Qt::TextWordWrap, *m_description);
    }
}

#include "moc_question_option.cpp"
