/*
 * Builds small wrapper widgets around a form's controls and recolours plain fields. Both wrappers
 * come back without a parent and own the control put into them, so the caller has to place the
 * wrapper, not the control, in its form.
 */
#include "screenkit/form_fields.h"

#include "screenkit/board_text.h"
#include "ui/hairline.h"

#include <QVBoxLayout>

namespace FormFields {

QWidget* labelled(const QString& label, QWidget* control)
{
    auto* field = new QWidget;
    auto* layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    auto* title = new BoardText(label, labelStyle, &Palette::dim, field);
    title->setObjectName(QStringLiteral("fieldLabel"));
    layout->addWidget(title, 0, Qt::AlignLeft);
    control->setParent(field);
    layout->addWidget(control);
    return field;
}

QWidget* underlined(QWidget* field, int gap)
{
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    field->setParent(block);
    layout->addWidget(field);
    layout->addWidget(new Hairline(Qt::Horizontal, block));
    return block;
}

// Starts from the field's own palette, so roles not set here keep their colours. The clear Base
// lets whatever lies behind the field show through.
void colour(QWidget* field, const QColor& text, const QColor& prompt)
{
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::PlaceholderText, prompt);
    colours.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(colours);
}

} // namespace FormFields
