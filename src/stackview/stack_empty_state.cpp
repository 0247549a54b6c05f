#include "stackview/stack_empty_state.h"

#include "stackview/centred_lines.h"
#include "ui/accent_button.h"
#include "ui/styled_label.h"

#include <QVBoxLayout>

QWidget* StackEmptyState::make(std::function<void()> act, QWidget* parent) const
{
    auto* empty = new QWidget(parent);
    empty->setObjectName(name);
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(8);
    column->addStretch(1);
    auto* heading = new StyledLabel(title, GSFont::bodyCompact, StyledLabel::role(&Palette::ink2), empty);
    heading->setObjectName(name + QStringLiteral("Title"));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto* sentence = new StyledLabel(note, GSFont::small, StyledLabel::role(&Palette::dim), empty);
    column->addLayout(centredLines(*sentence, 380));
    auto* button = new AccentButton(action, GSFont::buttonSmall, 16, 8, 5, empty);
    button->setObjectName(actionName);
    QObject::connect(button, &KitButton::clicked, empty, std::move(act));
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}
