/*
 * Indents the quoted blocks by 12 pixels and paints the bar over the first 3 of them, which leaves
 * 9 pixels between bar and text.
 */
#include "codeview/markdown_quote.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int quoteBar = 3;
constexpr int quoteIndent = 12;
constexpr int quoteSpacing = 8;

} // namespace

MarkdownQuote::MarkdownQuote(QWidget* parent) : KitWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(quoteIndent, 0, 0, 0);
    m_column->setSpacing(quoteSpacing);
}

void MarkdownQuote::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(QRect(0, 0, quoteBar, height()), look().palette.rule);
}

#include "moc_markdown_quote.cpp"
