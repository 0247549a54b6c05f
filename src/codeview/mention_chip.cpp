/*
 * Draws an "@" centred on a rounded ground and asks for a fixed size that fits it. The size hint
 * and the painting measure the sign with the same styled font, and both must change together for
 * it to stay inside the chip.
 */
#include "codeview/mention_chip.h"

#include "ui/gs_font.h"
#include "ui/kit_painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString mentionSign = u"@"_s;
constexpr double chipRadius = 4;
// The chip's frame at the normal text size; a larger text widens it.
constexpr QSize chipFrame{22, 18};

} // namespace

MentionChip::MentionChip(QWidget* parent) : KitButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MentionChip::sizeHint() const
{
    const QSizeF text = KitPainting::textSize(mentionSign, styled(GSFont::segmentLabel).font());
    // The sign gets 6 pixels at each side and 1 above and below, rounded up: a width of 12.3 gives
    // 25, while a width of 9 stays at the frame's 22.
    return {std::max(chipFrame.width(), int(std::ceil(text.width() + 12))),
            std::max(chipFrame.height(), int(std::ceil(text.height() + 2)))};
}

void MentionChip::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), chipRadius, palette.sunk);
    const QFont font = styled(GSFont::segmentLabel).font();
    const QSizeF text = KitPainting::textSize(mentionSign, font);
    KitPainting::drawText(
        painter, QRectF((width() - text.width()) / 2, (height() - text.height()) / 2, text.width(), text.height()),
        mentionSign, font, isHovering() && isEnabled() ? palette.accent : palette.ink2);
}

#include "moc_mention_chip.cpp"
