#pragma once

class QWidget;
class StyledLabel;

// A message in the body of a modal: the text with 12 points of room on
// every side, on the sunk colour, its corners rounded.
QWidget* noteBox(StyledLabel* text);
