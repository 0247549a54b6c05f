#include "settings/settings_text.h"

StyledLabel* SettingsText::note(const QString& text, StyledLabel::Colour colour, QWidget* parent)
{
    auto* label = new StyledLabel(text, GSFont::small, std::move(colour), parent);
    label->setWrapping(0);
    return label;
}
