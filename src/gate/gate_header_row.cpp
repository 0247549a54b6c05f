/*
 * Builds the row with a back button pinned to the top of its left column and hands the unattached
 * layout back to the caller.
 */
#include "gate/gate_header_row.h"

#include "screenkit/back_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QHBoxLayout* gateHeaderRow(QWidget* parent, const QString& backTo, std::function<void()> back)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(30, 22, 30, 20);
    row->setSpacing(20);
    auto* button = new BackButton(backTo, parent);
    button->setObjectName(QStringLiteral("gateBack"));
    // The button is also the connection's context, so the callback lives as long as the button; an
    // empty one makes a click do nothing.
    QObject::connect(button, &KitButton::clicked, button, [back = std::move(back)] {
        if (back)
            back();
    });
    auto* holder = new QVBoxLayout;
    holder->setContentsMargins(0, 4, 0, 0);
    holder->addWidget(button);
    holder->addStretch(1);
    row->addLayout(holder);
    return row;
}
