/*
 * Lays a text out as labels beside a copy button and paints the rounded box behind them. The
 * labels are for display; copy() takes the untouched m_text, then changes the button's title and
 * starts the timer that changes it back.
 */
#include "settings/copyable_snippet.h"

#include "settings/new_button.h"
#include "ui/kit_painting.h"
#include "ui/styled_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const GSFont snippetFont = GSFontStyles::monoStyle(10.5, GSFont::TextStyle::caption2, 0, 1.5);
constexpr double snippetRadius = 6;

} // namespace

CopyableSnippet::CopyableSnippet(QString text, QWidget* parent)
    : KitWidget(parent), m_text(std::move(text)), m_copy(new NewButton(QStringLiteral("COPY")))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    // A text of several lines keeps its lines and their indents; one line
    // wraps where the room ends.
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    // Splitting "a\n  b" gives two labels, the second with its two spaces kept. A text without a
    // line break, even an empty one, gives one part and so the label that wraps.
    const QStringList parts = m_text.split(u'\n');
    for (const QString& part : parts) {
        auto* shown = new StyledLabel(part, snippetFont, StyledLabel::role(&Palette::ink2));
        if (parts.size() == 1)
            shown->setWrapping(0);
        lines->addWidget(shown);
    }
    row->addLayout(lines, 1);
    row->addWidget(m_copy, 0, Qt::AlignTop);
    m_copy->setAccessibleName(QStringLiteral("Copy"));
    // Each copy restarts the two seconds, so the label says COPIED until two
    // seconds after the last.
    m_copied.setSingleShot(true);
    m_copied.setInterval(copiedMilliseconds);
    connect(&m_copied, &QTimer::timeout, this, [this] { m_copy->setTitle(QStringLiteral("COPY")); });
    connect(m_copy, &NewButton::clicked, this, &CopyableSnippet::copy);
}

// Public, so a caller can copy without a click and the button still reports it.
void CopyableSnippet::copy()
{
    QGuiApplication::clipboard()->setText(m_text);
    m_copy->setTitle(QStringLiteral("COPIED"));
    // Starting a running timer restarts it: copies at 0 and 1.5 seconds bring COPY back at 3.5
    // seconds, not at 2.
    m_copied.start();
}

void CopyableSnippet::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill comes first, or it would cover the border drawn inside the same rectangle.
    KitPainting::fillRounded(painter, rect(), snippetRadius, look.palette.sunk);
    KitPainting::strokeRoundedInside(painter, rect(), snippetRadius, look.palette.rule);
}

#include "moc_copyable_snippet.cpp"
