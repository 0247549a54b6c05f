/*
 * Turns a commit's pipeline into plain Line values and notices, then into widgets. The static
 * lines() and notices() make the decisions about order, wording and addresses without needing a
 * widget; the constructor adds one row per line, then the notices below. PipelineRow measures and
 * paints a line itself. The list is built once and keeps no reference to the pipeline, so changed
 * data needs a new list.
 */
#include "screenkit/pipeline_list.h"

#include "platform/name_order.h"
#include "screenkit/ci_dot.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const GSFont lineTitleStyle = GSFontStyles::sansStyle(12, GSFont::TextStyle::caption);
const GSFont lineDetailStyle = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2);
const GSFont noticeStyle = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);

// Sort key for checks, lowest first. The return after the switch covers a value outside the
// enumerators, which sorts with the skipped ones.
int checkRank(CIState state)
{
    switch (state) {
    case CIState::failed:
        return 0;
    case CIState::running:
        return 1;
    case CIState::waiting:
        return 2;
    case CIState::passed:
        return 3;
    case CIState::skipped:
        return 4;
    }
    return 4;
}

QString stateWord(CIState state)
{
    switch (state) {
    case CIState::waiting:
        return QStringLiteral("queued");
    case CIState::running:
        return QStringLiteral("running");
    case CIState::passed:
        return QStringLiteral("passed");
    case CIState::failed:
        return QStringLiteral("failed");
    case CIState::skipped:
        return QStringLiteral("skipped");
    }
    return {};
}

// A line of the list: dot, title, a flexible gap, the grey word and, when it
// opens something, the arrow. Disabled without an address.
class PipelineRow : public KitButton {
public:
    // Keeps its own copy of the line, so the row does not depend on the list it was made from.
    PipelineRow(const PipelineList::Line& line, QWidget* parent) : KitButton(parent), m_line(line)
    {
        setObjectName(QStringLiteral("pipelineRow"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setEnabled(line.url.has_value());
        setToolTip(line.url ? QStringLiteral("Open ") + line.url->toString() : line.title);
    }

    // The 80 is a fixed allowance beside the title, not a measure of the detail. A title 120.4
    // wide and 14.2 high gives 200 by 17. The fixed vertical policy holds that height, while a
    // narrower row shortens the title when painting.
    QSize sizeHint() const override
    {
        const QSizeF title = KitPainting::textSize(m_line.title, styled(lineTitleStyle).font());
        return {int(title.width()) + 80, int(std::ceil(title.height())) + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Look current = look();
        const Palette& palette = current.palette;
        const bool lit = isHovering() && m_line.url;
        const double dot = 7 * current.textScale;
        const QFont titleFont = styled(lineTitleStyle).font();
        const QFontMetricsF metrics(titleFont);
        // Centres the font's ascent and descent in the row: height 17, ascent 11 and descent 3 put
        // the baseline at 12.5.
        const double baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
        // The dot's bottom edge sits 1 below the text's baseline.
        CIDot::paint(painter, QRectF(0, baseline + 1 - dot, dot, dot), m_line.state, current);
        // The free right edge, moved left as each part is placed, so the arrow must come before
        // the detail and the title last. In a row 300 wide, an arrow of 8 leaves 284 and a detail
        // of 50 leaves 226; with a dot of 7 the title starts at 15 and gets 211.
        double right = width();
        if (m_line.url) {
            QFont arrow;
            arrow.setPixelSize(9);
            arrow.setWeight(QFont::DemiBold);
            const QString glyph = QStringLiteral("↗");
            const double arrowWidth = KitPainting::textSize(glyph, arrow).width();
            KitPainting::drawText(painter, QRectF(right - arrowWidth, 0, arrowWidth + 1, height()), glyph, arrow,
                                  lit ? palette.ink2 : palette.dim);
            right -= arrowWidth + 8;
        }
        if (m_line.detail) {
            const QFont detailFont = styled(lineDetailStyle).font();
            const double detailWidth = KitPainting::textSize(*m_line.detail, detailFont).width();
            KitPainting::drawText(painter, QRectF(right - detailWidth, 0, detailWidth + 1, height()), *m_line.detail,
                                  detailFont, palette.dim);
            right -= detailWidth + 8;
        }
        const double left = dot + 8;
        // The room turns negative when the detail fills a narrow row, so it is held at zero.
        // Eliding in the middle keeps both ends of the name readable.
        const QString title = metrics.elidedText(m_line.title, Qt::ElideMiddle, std::max(0.0, right - left));
        KitPainting::drawText(painter, QRectF(left, 0, right - left, height()), title, titleFont,
                              lit ? palette.ink : palette.ink2);
    }

private:
    PipelineList::Line m_line;
};

} // namespace

// A list that could not be read adds no lines here, just like an empty one; notices() tells the
// two apart.
QList<PipelineList::Line> PipelineList::lines(const CommitPipeline& pipeline)
{
    QList<Line> out;
    for (const CommitPipeline::Deployment& deployment :
         pipeline.deployments.value_or(QList<CommitPipeline::Deployment>{})) {
        // A passed deployment names its host and opens the deployed address, falling back to the
        // log. In any other state the log comes first and the address is the fallback. A passed
        // one with nothing but a log has no grey word, yet still opens the log.
        if (deployment.state == CIState::passed) {
            std::optional<QString> host;
            if (deployment.url && !deployment.url->host().isEmpty())
                host = deployment.url->host(QUrl::FullyEncoded);
            out.append(
                {deployment.state, deployment.environment, host, deployment.url ? deployment.url : deployment.logURL});
        } else {
            out.append({deployment.state, deployment.environment, stateWord(deployment.state),
                        deployment.logURL ? deployment.logURL : deployment.url});
        }
    }
    // A copy, so sorting leaves the caller's pipeline as it was. The stable sort keeps checks of
    // equal state and equally ranked names in the order they came.
    QList<CommitPipeline::Check> checks = pipeline.checks.value_or(QList<CommitPipeline::Check>{});
    const NameOrder names;
    std::ranges::stable_sort(checks, [&names](const CommitPipeline::Check& a, const CommitPipeline::Check& b) {
        const int left = checkRank(a.state);
        const int right = checkRank(b.state);
        return left != right ? left < right : names(a.name, b.name);
    });
    for (const CommitPipeline::Check& check : checks)
        out.append({check.state, check.name, stateWord(check.state), check.url});
    return out;
}

// An unset list means it could not be read, an empty one that it was read and held nothing. With
// checks unset and deployments empty, only the checks notice appears, since "nothing has reported"
// would not be known to be true.
QStringList PipelineList::notices(const CommitPipeline& pipeline)
{
    QStringList out;
    if (!pipeline.checks)
        out.append(QStringLiteral(
            "Tavrin can't read checks — give its GitHub App read access to Checks and Commit statuses."));
    if (!pipeline.deployments)
        out.append(QStringLiteral("Tavrin can't read deployments — give its GitHub App read access to Deployments."));
    if (pipeline.checks && pipeline.deployments && pipeline.checks->isEmpty() && pipeline.deployments->isEmpty())
        out.append(QStringLiteral("Nothing has reported on %1 yet.").arg(pipeline.oid.left(7)));
    return out;
}

PipelineList::PipelineList(const CommitPipeline& pipeline, std::function<void(const QUrl&)> open, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    for (const Line& line : lines(pipeline)) {
        auto* row = new PipelineRow(line, this);
        // A row without an address is disabled and gets no connection. The handler copies both
        // `open` and the address, because `line` ends with its turn of the loop.
        if (line.url)
            connect(row, &KitButton::clicked, this, [open, url = *line.url] { open(url); });
        layout->addWidget(row);
    }
    for (const QString& notice : notices(pipeline)) {
        auto* text = new StyledLabel(notice, noticeStyle, StyledLabel::role(&Palette::dim), this);
        text->setObjectName(QStringLiteral("pipelineNotice"));
        text->setWrapping(0);
        layout->addWidget(text);
    }
}

#include "moc_pipeline_list.cpp"
