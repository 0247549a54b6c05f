#pragma once

class KitWidget;
class QPainter;

// What a row of a sidebar panel stands on: the card colour while it is the
// marked one, else a soft card while the pointer is over it, and a hairline
// along its bottom.
enum class RowMark { none, marked };
void paintPanelRowGround(QPainter& painter, const KitWidget& row, RowMark mark);
