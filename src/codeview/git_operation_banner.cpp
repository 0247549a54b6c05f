#include "codeview/git_operation_banner.h"

#include "codeview/git_panel_texts.h"
#include "ui/accent_button.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double bannerDot = 7;

} // namespace

GitOperationBanner::GitOperationBanner(QWidget* parent)
    : KitWidget(parent), m_title(new StyledLabel(QString(), GSFont::label, StyledLabel::role(&Palette::ink))),
      m_detail(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::ink2))),
      m_explanation(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::accent))),
      m_abort(new QuietButton(QStringLiteral("Abort"), GSFont::small)),
      m_continue(new AccentButton(QStringLiteral("Continue"), GSFont::buttonSmall, 10, 4, 5))
{
    setObjectName(QStringLiteral("gitOperationBanner"));
    m_detail->setWrapping(2);
    m_explanation->setWrapping(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(7);
    // The dot is painted in the room the row leaves before the title (a
    // layout puts no spacing beside a spacer).
    titleRow->addSpacing(int(bannerDot) + 7);
    titleRow->addWidget(m_title, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_abort);
    buttons->addStretch(1);
    buttons->addWidget(m_continue);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    column->addLayout(titleRow);
    column->addWidget(m_detail);
    column->addWidget(m_explanation);
    column->addLayout(buttons);

    connect(m_abort, &QuietButton::clicked, this, &GitOperationBanner::abortClicked);
    connect(m_continue, &AccentButton::clicked, this, &GitOperationBanner::continueClicked);
    restyle();
}

void GitOperationBanner::showOperation(const GitOperation& operation, qsizetype conflicts, Busy busy)
{
    m_conflicts = conflicts;
    m_title->setText(GitPanelTexts::bannerTitle(operation.kind));
    // Only a rebase has progress to tell.
    const bool detailed = operation.kind == GitOperation::Kind::rebase && operation.detail;
    m_detail->setText(detailed ? *operation.detail : QString());
    m_detail->setVisible(detailed);
    m_explanation->setText(GitPanelTexts::bannerExplanation(operation.kind, conflicts));
    // A bisect has no step to continue, only its end.
    const bool bisecting = operation.kind == GitOperation::Kind::bisect;
    m_abort->setTitle(bisecting ? QStringLiteral("End") : QStringLiteral("Abort"));
    m_abort->setEnabled(busy == Busy::no);
    m_continue->setVisible(!bisecting);
    m_continue->setEnabled(conflicts == 0 && busy == Busy::no);
    m_continue->setToolTip(conflicts > 0
                               ? QStringLiteral("Resolve every conflict first")
                               : QStringLiteral("Finish the ") + GitPanelTexts::operationWord(operation.kind));
    restyle();
}

QString GitOperationBanner::explanation() const
{
    return m_explanation->text();
}

QString GitOperationBanner::detail() const
{
    return m_detail->isVisibleTo(this) ? m_detail->text() : QString();
}

QColor GitOperationBanner::signal() const
{
    const Look shown = look();
    return m_conflicts == 0 ? shown.palette.accent : themeAmber(shown.theme);
}

void GitOperationBanner::restyle()
{
    m_explanation->setColour(StyledLabel::fixed(signal()));
    m_abort->setHoverColor(themeRed(look().theme));
    update();
}

bool GitOperationBanner::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType())
        restyle();
    return handled;
}

void GitOperationBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), look().palette.sunk);
    const QRectF title = m_title->geometry();
    painter.setPen(Qt::NoPen);
    painter.setBrush(signal());
    painter.drawEllipse(QRectF(16, title.center().y() - bannerDot / 2, bannerDot, bannerDot));
}

#include "moc_git_operation_banner.cpp"
