#include "ui/modal_field.h"

#include "ui/styled_label.h"

#include <QVBoxLayout>

namespace {
const GSFont fieldLabelStyle = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2, 0.09);
}

ModalField::ModalField(const QString& label, QWidget* control, QWidget* parent) : QWidget(parent), m_control(control)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    auto* title = new StyledLabel(label, fieldLabelStyle, StyledLabel::role(&Palette::dim), this);
    title->setObjectName(QStringLiteral("fieldLabel"));
    layout->addWidget(title, 0, Qt::AlignLeft);
    control->setParent(this);
    layout->addWidget(control);
}

QString ModalField::label() const
{
    return findChild<StyledLabel*>(QStringLiteral("fieldLabel"))->text();
}

#include "moc_modal_field.cpp"
