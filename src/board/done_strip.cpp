#include "board/done_strip.h"

#include "app/app_state.h"
#include "board/board_drop.h"
#include "ui/kit_painting.h"

#include <QDropEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>

#include <cmath>

namespace {

constexpr double doneStripWidth = 100;
constexpr double headerInset = 16;

} // namespace

DoneStrip::DoneStrip(AppState& state, ModelContext& context, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context)
{
    setObjectName(QStringLiteral("doneStrip"));
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(&m_state.drag(), &BenchDrag::overStageChanged, this, qOverload<>(&QWidget::update));
    connect(&m_state.drag(), &BenchDrag::draggingProjectIDChanged, this, qOverload<>(&QWidget::update));
}

void DoneStrip::refresh(const QList<Project*>& live, qsizetype finished)
{
    m_live = live;
    m_count = finished;
    update();
}

bool DoneStrip::isHighlighted() const
{
    return m_state.drag().draggingProjectID() && m_state.drag().overStage() == Stage::done;
}

QSize DoneStrip::sizeHint() const
{
    return {int(std::ceil(doneStripWidth * look().textScale)), 100};
}

void DoneStrip::paintEvent(QPaintEvent*)
{
    const Palette& palette = look().palette;
    QPainter painter(this);
    painter.fillRect(rect(), isHighlighted() ? palette.cardh : palette.panel);
    const QFont title = styled(GSFont::columnHead).font();
    const QFont number = styled(GSFont::columnCount).font();
    const QString label = QStringLiteral("DONE");
    const QString count = QString::number(m_count);
    const double labelWidth = QFontMetricsF(title).horizontalAdvance(label);
    const double countWidth = QFontMetricsF(number).horizontalAdvance(count);
    const double lineHeight = std::max(QFontMetricsF(title).height(), QFontMetricsF(number).height());
    double x = (width() - labelWidth - 8 - countWidth) / 2;
    KitPainting::drawText(painter, QRectF(x, headerInset, labelWidth + 1, lineHeight), label, title,
                          isHighlighted() ? palette.accent : palette.dim);
    x += labelWidth + 8;
    KitPainting::drawText(painter, QRectF(x, headerInset, countWidth + 1, lineHeight), count, number, palette.dim);
    QPen dashes(palette.rule, 1);
    dashes.setDashPattern({4, 3});
    painter.setPen(dashes);
    painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
}

void DoneStrip::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    m_state.drag().setOverStage(Stage::done);
    event->acceptProposedAction();
}

void DoneStrip::dragLeaveEvent(QDragLeaveEvent*)
{
    if (m_state.drag().overStage() == Stage::done)
        m_state.drag().setOverStage(std::nullopt);
}

void DoneStrip::dropEvent(QDropEvent* event)
{
    event->setAccepted(
        BoardDrop::ontoDone(m_state, m_context, m_live, *event->mimeData(), QDateTime::currentDateTimeUtc()));
}

#include "moc_done_strip.cpp"
