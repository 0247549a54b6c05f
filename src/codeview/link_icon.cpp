/*
 * Fixes the glyph's size and resting colour, and keeps its tooltip and accessible name the same
 * when the help changes.
 */
#include "codeview/link_icon.h"

LinkIcon::LinkIcon(QChar glyph, const QString& help, QWidget* parent)
    : PanelGlyph(glyph, help, {.size = 12, .followsTextScale = false, .resting = &Palette::dim}, parent)
{
}

void LinkIcon::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

#include "moc_link_icon.cpp"
