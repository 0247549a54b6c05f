/*
 * Shows a file's problem count as a dot and a line of text on a clickable button. setIssues turns
 * the list into a summary, an error flag and a tooltip, and keeps only the first two as members.
 * sizeHint and paintEvent both work from that summary and the same dot and spacing constants, so a
 * change to the layout has to be made in both.
 */
#include "loose/issue_status_button.h"

#include "ui/gs_font.h"
#include "ui/status_colors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

const GSFont issueFont = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
constexpr double issueDot = 6;
constexpr double issueSpacing = 5;
constexpr qsizetype tooltipIssues = 8;

} // namespace

IssueStatusButton::IssueStatusButton(QWidget* parent) : KitButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void IssueStatusButton::setIssues(const QList<SyntaxIssue>& issues, bool fromServer)
{
    m_summary = SyntaxIssue::summary(issues, fromServer);
    // An empty list gives false, so colour() then falls back to amber.
    m_hasError = std::ranges::any_of(issues, [](const SyntaxIssue& issue) {
        return issue.severity == SyntaxIssue::Severity::error;
    });
    setToolTip(tooltip(issues));
    // A new summary can need another width, which the layout learns from updateGeometry; update()
    // also covers a change of colour alone.
    updateGeometry();
    update();
}

QString IssueStatusButton::tooltip(const QList<SyntaxIssue>& issues)
{
    QStringList lines;
    // first() needs a count no larger than the list, hence the min: 10 issues give 8 lines, 3 give
    // 3.
    for (const SyntaxIssue& issue : issues.first(std::min(tooltipIssues, issues.size()))) {
        QString line = QStringLiteral("line ") + QString::number(issue.line);
        if (issue.column)
            line += QStringLiteral(", column ") + QString::number(*issue.column);
        lines.append(line + QStringLiteral(": ") + issue.message);
    }
    return lines.join(u'\n') + QStringLiteral("\n\nClick to go to the next one.");
}

QColor IssueStatusButton::colour() const
{
    return m_hasError ? themeRed(look().theme) : themeAmber(look().theme);
}

QSize IssueStatusButton::sizeHint() const
{
    const QFontMetricsF metrics(styled(issueFont).font());
    // toSize() rounds to the nearest whole number, so the extra 1 keeps text from losing a
    // fraction: 6 + 5 + 40.4 would round down to 51, while with the 1 it becomes 52.
    return QSizeF(issueDot + issueSpacing + metrics.horizontalAdvance(m_summary) + 1, metrics.height())
        .toSize();
}

void IssueStatusButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = colour();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // Centres the dot by height: a button 14 high puts its top at 4.
    painter.drawEllipse(QRectF(0, (height() - issueDot) / 2, issueDot, issueDot));
    // The dot was drawn without a pen, and QPainter draws no text without one.
    painter.setPen(ink);
    painter.setFont(styled(issueFont).font());
    painter.drawText(QRectF(issueDot + issueSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_summary);
}
