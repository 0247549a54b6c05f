#pragma once

class QHBoxLayout;
class StyledLabel;

// A sentence of the stack screens set as centred lines, wrapped at `width`
// pixels or the room there is: the row to put in place of the label.
QHBoxLayout* centredLines(StyledLabel& label, int width);
