/*
 * Fixes the font and colour of a StyledLabel, which does all the rest.
 */
#include "settings/section_heading.h"

SectionHeading::SectionHeading(QString text, QWidget* parent)
    : StyledLabel(std::move(text), GSFont::label, StyledLabel::role(&Palette::dim), parent)
{}

#include "moc_section_heading.cpp"
