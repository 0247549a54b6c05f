/*
 * Shows one attached file as a rounded chip with its name and a remove button. A click on the
 * button only emits removeAsked() with the full path; the chip does not take itself away.
 */
#include "chat/attachment_chip.h"

#include "ui/glyph_button.h"
#include "ui/kit_painting.h"
#include "ui/styled_label.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

AttachmentChip::AttachmentChip(const QString& path, QWidget* parent)
    : KitWidget(parent), m_path(path),
      m_name(new StyledLabel(QFileInfo(path).fileName(), GSFont::small, StyledLabel::role(&Palette::ink))),
      m_remove(new GlyphButton(QChar(0xf00d), 9, {14, 16}, &Palette::dim, u"Remove "_s + QFileInfo(path).fileName()))
{
    setToolTip(path);
    // Cutting in the middle keeps the start of the name and its extension readable within the
    // width below.
    m_name->setElide(Qt::ElideMiddle);
    m_name->setMaximumWidth(180);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    row->addWidget(m_name);
    row->addWidget(m_remove);
    connect(m_remove, &GlyphButton::clicked, this, [this] { Q_EMIT removeAsked(m_path); });
}

void AttachmentChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), 5, look().palette.cardh);
}

#include "moc_attachment_chip.cpp"
