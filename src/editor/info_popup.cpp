/*
 * Lays a text with formatted stretches out in a document, measures it for the owner, paints it
 * inside a rounded card and finds the link at a point. One document serves both measuring at the
 * wrapping width and drawing at the card's width, so each use has to leave the drawing width in
 * place.
 */
#include "editor/info_popup.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace {

constexpr QPointF cardInset{10, 7};
constexpr int mostLines = 18;

// The height of the text's first lines, as many as a card shows.
double shownHeight(const QTextDocument& document)
{
    // Counts laid-out lines, not paragraphs: a single paragraph wrapped into 20 lines is cut after
    // its 18th. A line's rectangle is relative to its block, so the block's top is added. A text
    // with fewer lines falls through to the whole height.
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const double top = document.documentLayout()->blockBoundingRect(block).top();
        for (int line = 0; layout && line < layout->lineCount(); ++line) {
            if (++lines == mostLines)
                return top + layout->lineAt(line).rect().bottom();
        }
    }
    return document.size().height();
}

} // namespace

InfoPopup::InfoPopup(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 46));
    setGraphicsEffect(shadow);
    m_document.setDocumentMargin(0);
    m_document.setTextWidth(wrapWidth);
}

void InfoPopup::apply(const DiffEditorStyle& style)
{
    m_style = style;
    setText(m_text);
}

void InfoPopup::setText(const CardText& text)
{
    m_text = text;
    m_document.clear();
    QTextCursor cursor(&m_document);
    cursor.insertText(text.text);
    for (const QTextLayout::FormatRange& range : text.formats) {
        cursor.setPosition(range.start);
        cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(range.format);
    }
    // A card narrower than its insets would give a negative width, which a text document may take
    // as no wrapping at all.
    m_document.setTextWidth(std::max(1.0, width() - 2 * cardInset.x()));
    update();
}

QSize InfoPopup::fittingSize() const
{
    // Measuring changes the shared document, so the drawing width is kept and put back before
    // returning.
    const double drawn = m_document.textWidth();
    m_document.setTextWidth(wrapWidth);
    const double measured = std::min(m_document.idealWidth(), wrapWidth);
    const double width = measured > 560 ? 580 : std::ceil(measured) + 2 * cardInset.x();
    // A text 100.3 high gives 101 + 14 = 115; one cut at 420 gives 434.
    const double height = std::ceil(std::min(shownHeight(m_document), tallest)) + 2 * cardInset.y();
    m_document.setTextWidth(drawn);
    return {int(width), int(height)};
}

void InfoPopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_document.setTextWidth(std::max(1.0, width() - 2 * cardInset.x()));
}

std::optional<QUrl> InfoPopup::linkAt(QPoint point) const
{
    const QPointF inText = QPointF(point) - cardInset;
    // An exact hit is wanted, so the blank space beside a short line gives -1 and no link.
    const int position = m_document.documentLayout()->hitTest(inText, Qt::ExactHit);
    if (position < 0)
        return std::nullopt;
    return m_text.linkAt(position);
}

void InfoPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel inwards, the border's 1 wide line covers whole pixels and is not cut at the
    // edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (m_style) {
        painter.fillPath(card, m_style->gutterBackground);
        painter.setPen(QPen(m_style->rule, 1));
        painter.drawPath(card);
    }
    // Set before the translation, as it is in the card's coordinates. It cuts off the lines beyond
    // the fitted height.
    painter.setClipRect(QRectF(cardInset, QSizeF(width() - 2 * cardInset.x(), height() - 2 * cardInset.y())));
    painter.translate(cardInset);
    m_document.drawContents(&painter);
}

#include "moc_info_popup.cpp"
