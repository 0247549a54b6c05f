#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;
class QWidget;

// The top row of the gate and of its placeholder: the way back, set a little
// lower than the title beside it, with the row's padding and spacing. The
// caller adds the rest of the row.
QHBoxLayout* gateHeaderRow(QWidget* parent, const QString& backTo, std::function<void()> back);
