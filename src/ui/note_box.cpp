#include "ui/note_box.h"

#include "ui/palette_ground.h"
#include "ui/styled_label.h"

#include <QVBoxLayout>

QWidget* noteBox(StyledLabel* text)
{
    auto* box = new PaletteGround(&Palette::sunk, 6);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(text);
    return box;
}
