/*
 * Draws a deployment as a coloured dot, a short label and, when there is an address to open, an
 * arrow, and sends that address out on a click. Two questions settle the rest: whether the preview
 * itself can be opened, and which address a click leads to. The enabled state, tooltip, label,
 * colour and size all follow from the answers, so a change to either reaches the whole control.
 */
#include "gate/preview_link.h"

#include "ui/kit_painting.h"
#include "ui/status_colors.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString previewArrowGlyph = QString(QChar(0xf08e));
constexpr double previewDotSize = 7;
constexpr double previewArrowSize = 9;
constexpr double previewSpacing = 6;

QFont previewArrowFont(double scale)
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), previewArrowSize * scale);
}

} // namespace

PreviewLink::PreviewLink(Deployment deployment, QWidget* parent)
    : KitButton(parent), m_deployment(std::move(deployment))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reads m_deployment because the argument has been moved from by now.
    const std::optional<QUrl> to = target(m_deployment);
    setEnabled(to.has_value());
    // The help text needs an address to name, so without one the tooltip falls back to the
    // environment's name.
    setToolTip(to ? helpText(m_deployment, *to) : m_deployment.environment);
    setAccessibleName(label(m_deployment));
    connect(this, &KitButton::clicked, this, [this] {
        if (const std::optional<QUrl> to = target(m_deployment))
            Q_EMIT openRequested(*to);
    });
}

// A passed deployment without an address does not count, which is why label has a separate wording
// for it.
bool PreviewLink::isOpenable(const Deployment& deployment)
{
    return deployment.state == CIState::passed && deployment.url.has_value();
}

std::optional<QUrl> PreviewLink::target(const Deployment& deployment)
{
    if (isOpenable(deployment))
        return deployment.url;
    // When the preview cannot be opened the log comes first and the deployment's own address
    // second. A failed deployment with both gives the log; one with neither gives none, which
    // disables the link.
    return deployment.logURL ? deployment.logURL : deployment.url;
}

QString PreviewLink::label(const Deployment& deployment)
{
    switch (deployment.state) {
    case CIState::passed:
        return isOpenable(deployment) ? u"Open preview"_s : u"Preview deployed"_s;
    case CIState::failed:
        return u"Preview failed"_s;
    case CIState::waiting:
    case CIState::running:
    case CIState::skipped:
        return u"Preview building"_s;
    }
    // A state not listed above gets an empty label.
    return QString();
}

QString PreviewLink::helpText(const Deployment& deployment, const QUrl& target)
{
    // The encoded form shows a host with non-ASCII letters in its ASCII spelling. Some addresses
    // have no host at all, hence the fallbacks below.
    const QString host = target.host(QUrl::FullyEncoded);
    if (isOpenable(deployment))
        return host.isEmpty() ? target.toString() : host;
    return u"The build log, on "_s + (host.isEmpty() ? u"the web"_s : host);
}

QColor PreviewLink::tint(const Deployment& deployment, Pointer pointer, Theme theme, const Palette& palette)
{
    const bool hovering = pointer == Pointer::over;
    // Failure is tested first, so a failed deployment keeps its colour under the pointer. The last
    // line brightens on hovering only when a click would lead somewhere.
    if (deployment.state == CIState::failed)
        return color(CIState::failed, theme, palette);
    if (isOpenable(deployment))
        return hovering ? palette.ink : palette.accent;
    return hovering && target(deployment) ? palette.ink2 : palette.dim;
}

QSize PreviewLink::sizeHint() const
{
    const double scale = look().textScale;
    const QSizeF text = KitPainting::textSize(label(m_deployment), styled(GSFont::small).font());
    // With a label 80 wide and an arrow 9 wide this comes to 7 + 6 + 80 + 6 + 9 = 108; without an
    // address the arrow and its gap drop out, leaving 93.
    double width = previewDotSize + previewSpacing + text.width();
    if (target(m_deployment))
        width += previewSpacing + KitPainting::textSize(previewArrowGlyph, previewArrowFont(scale)).width();
    // The dot sets the least height, should the text be lower than it.
    return {int(std::ceil(width)), int(std::ceil(std::max(text.height(), previewDotSize)))};
}

void PreviewLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = look();
    // This colour is for the label and the arrow; the dot takes the colour of the state and does
    // not react to the pointer.
    const QColor colour =
        tint(m_deployment, isHovering() ? Pointer::over : Pointer::away, current.theme, current.palette);
    const QRectF area = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(m_deployment.state, current.theme, current.palette));
    // Centred on the height: in a row 16 high the dot runs from 4.5 to 11.5.
    painter.drawEllipse(QRectF(0, area.center().y() - previewDotSize / 2, previewDotSize, previewDotSize));
    const QFont font = styled(GSFont::small).font();
    const double x = previewDotSize + previewSpacing;
    const double width = KitPainting::textSize(label(m_deployment), font).width();
    KitPainting::drawText(painter, QRectF(x, 0, width, area.height()), label(m_deployment), font, colour);
    // The same test as in sizeHint, so the arrow is drawn exactly when room was asked for it.
    if (target(m_deployment))
        KitPainting::drawText(painter, QRectF(x + width + previewSpacing, 0, area.width(), area.height()),
                              previewArrowGlyph, previewArrowFont(current.textScale), colour);
}

#include "moc_preview_link.cpp"
