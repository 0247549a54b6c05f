#pragma once

#include <QPlainTextEdit>

struct Palette;

// The kit's frameless multi-line text box, drawn on a ground its owner paints
// behind it: as high as its text takes as laid out (or its placeholder, while
// empty), from one line up to `mostLines`, following every change of the text,
// also one made under a signal blocker, and of its width.
class GrowingTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit GrowingTextBox(int mostLines, QWidget* parent = nullptr);

    // The font, a clear ground, the ink for text and the dimmed ink for the
    // placeholder; the height follows the font.
    void restyle(const QFont& font, const Palette& palette);
    // Takes the height the text or placeholder asks for now; the box does so
    // itself but for a placeholder set anew, which it is not told of.
    void fitLines();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_mostLines;
};
