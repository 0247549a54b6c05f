#include "ui/standard_palette.h"

#include "ui/accent_button.h"

QPalette standardPalette(const Look& look)
{
    const Palette& p = look.palette;
    QPalette palette;
    palette.setColor(QPalette::Window, p.bg);
    palette.setColor(QPalette::WindowText, p.ink);
    palette.setColor(QPalette::Base, p.card);
    palette.setColor(QPalette::AlternateBase, p.col);
    palette.setColor(QPalette::Text, p.ink);
    palette.setColor(QPalette::PlaceholderText, p.dim);
    palette.setColor(QPalette::Button, p.chip);
    palette.setColor(QPalette::ButtonText, p.ink);
    palette.setColor(QPalette::BrightText, p.danger);
    palette.setColor(QPalette::Highlight, p.accent);
    palette.setColor(QPalette::HighlightedText, onAccentInk(look.theme));
    palette.setColor(QPalette::ToolTipBase, p.panel);
    palette.setColor(QPalette::ToolTipText, p.ink);
    palette.setColor(QPalette::Link, p.accent);
    palette.setColor(QPalette::LinkVisited, p.accent);
    palette.setColor(QPalette::Light, p.cardh);
    palette.setColor(QPalette::Midlight, p.chip);
    palette.setColor(QPalette::Mid, p.rule);
    palette.setColor(QPalette::Dark, p.sunk);
    palette.setColor(QPalette::Shadow, p.panel);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, p.dim);
    return palette;
}
