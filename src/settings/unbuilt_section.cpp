/*
 * Stacks a heading over a single note in a column without margins; it keeps no state and does
 * nothing after construction.
 */
#include "settings/unbuilt_section.h"

#include "settings/section_heading.h"
#include "settings/settings_text.h"

#include <QVBoxLayout>

UnbuiltSection::UnbuiltSection(const QString& heading, const QString& sentence, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionHeading(heading));
    column->addWidget(SettingsText::note(sentence));
}

#include "moc_unbuilt_section.cpp"
