#include "stackview/centred_lines.h"

#include "ui/styled_label.h"

#include <QHBoxLayout>

QHBoxLayout* centredLines(StyledLabel& label, int width)
{
    label.setWrapping(0);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.setMaximumWidth(width);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label.setSizePolicy(policy);
    // A label held in place by an alignment is given one line; between two
    // stretches it is given the height its width needs.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(&label);
    row->addStretch(1);
    return row;
}
