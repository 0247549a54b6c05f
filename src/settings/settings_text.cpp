#include "settings/settings_text.h"

#include "ui/accent_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

StyledLabel* SettingsText::note(const QString& text, StyledLabel::Colour colour, QWidget* parent)
{
    auto* label = new StyledLabel(text, GSFont::small, std::move(colour), parent);
    label->setWrapping(0);
    return label;
}

QWidget* SettingsText::column(const QList<QWidget*>& parts, int spacing)
{
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* part : parts)
        layout->addWidget(part, 0, qobject_cast<KitButton*>(part) ? Qt::AlignLeft : Qt::Alignment());
    return block;
}

QWidget* SettingsText::row(const QList<QWidget*>& parts, int spacing, Qt::Alignment alignment, QWidget* growing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* part : parts)
        layout->addWidget(part, part == growing ? 1 : 0, alignment);
    if (!growing)
        layout->addStretch(1);
    return row;
}

AccentButton* SettingsText::accentButton(const QString& title, const QString& name)
{
    auto* button = new AccentButton(title, GSFont::button, 16, 8, 6);
    button->setObjectName(name);
    return button;
}
