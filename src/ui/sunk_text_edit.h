#pragma once

#include <QPlainTextEdit>

// A text box of several lines on the sunken ground, rounded, in the body face
// and the main ink, following the window's look and text scale. Tab leaves it
// for the next control, as in every field of a form.
class SunkTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SunkTextEdit(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void restyle();
};
