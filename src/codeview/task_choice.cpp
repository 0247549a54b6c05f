#include "codeview/task_choice.h"

#include "model/project_task.h"
#include "ui/kit_painting.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr double choicePaddingX = 10;
constexpr double choicePaddingY = 7;
const GSFont choiceBranchFont = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2);

} // namespace

TaskChoice::TaskChoice(const ProjectTask& task, QWidget* parent)
    : KitButton(parent), m_title(task.issueRef() ? *task.issueRef() + u"  "_s + task.title() : task.title()),
      m_branch(task.branchName())
{
    setAccessibleName(m_title);
    setToolTip(u"Hand this to the agent, on "_s + m_branch.value_or(u"a branch of its own"_s));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TaskChoice::sizeHint() const
{
    const QFontMetricsF metrics(styled(GSFont::body).font());
    return {240, int(std::ceil(metrics.height() + 2 * choicePaddingY))};
}

void TaskChoice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    if (isHovering())
        KitPainting::fillRounded(painter, rect(), 6, palette.cardh);
    const QRectF inside = QRectF(rect()).adjusted(choicePaddingX, choicePaddingY, -choicePaddingX, -choicePaddingY);
    double titleRoom = inside.width();
    if (m_branch) {
        const QFont font = styled(choiceBranchFont).font();
        const QFontMetricsF metrics(font);
        const double room = std::min(metrics.horizontalAdvance(*m_branch), inside.width() * 0.45);
        KitPainting::drawText(painter, QRectF(inside.right() - room, inside.top(), room, inside.height()),
                              metrics.elidedText(*m_branch, Qt::ElideMiddle, room), font, palette.dim);
        titleRoom -= room + 6;
    }
    const QFont font = styled(GSFont::body).font();
    KitPainting::drawText(painter, QRectF(inside.left(), inside.top(), titleRoom, inside.height()),
                          QFontMetricsF(font).elidedText(m_title, Qt::ElideRight, titleRoom), font, palette.ink);
}

#include "moc_task_choice.cpp"
