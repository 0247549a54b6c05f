#include "stackview/sheet_parts.h"

#include "stackview/account_add.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include <QVBoxLayout>

QVBoxLayout* SheetParts::column(QWidget* content)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    return column;
}

StyledLabel* SheetParts::entry(const QString& text, QWidget* parent)
{
    auto* label = new StyledLabel(text, entryStyle, StyledLabel::role(&Palette::ink), parent);
    label->setElide(Qt::ElideRight);
    return label;
}

StyledLabel* SheetParts::monoLabel(const QString& text, QWidget* parent)
{
    auto* label = new StyledLabel(text, monoLabelStyle, StyledLabel::role(&Palette::dim), parent);
    label->setElide(Qt::ElideRight);
    return label;
}

StyledLabel* SheetParts::note(QWidget* parent)
{
    auto* label = new StyledLabel(QString(), noteStyle, StyledLabel::role(&Palette::dim), parent);
    label->setWrapping(0);
    return label;
}

StyledLabel* SheetParts::failure(QWidget* parent)
{
    auto* label = new StyledLabel(QString(), noteStyle, StyledLabel::role(&Palette::danger), parent);
    label->setObjectName(QStringLiteral("sheetFailure"));
    label->setWrapping(0);
    label->hide();
    return label;
}

void SheetParts::showFailure(StyledLabel& line, const AccountAdd& add)
{
    line.setText(add.failure().value_or(QString()));
    line.setVisible(add.failure().has_value());
}

OutlineButton* SheetParts::button(const QString& title)
{
    return new OutlineButton(title, buttonStyle, 14, 8, 5);
}
