#pragma once

#include <QLineEdit>
#include <QPointer>

#include <functional>

// The name text field: the one-line field in which a new item's name, or an item's new name, is
// typed. It takes the keyboard when it is shown, with the name's stem
// selected, and reports Return, Escape and the loss of the keyboard apart:
// Return may commit any number of times; Escape, or the field losing the
// keyboard, ends it, and after either a later loss commits nothing. It
// knows nothing of files.
class NameField : public QLineEdit {
    Q_OBJECT

public:
    // How editing ended: Return, or the field lost the keyboard.
    enum class End { returned, left };

    explicit NameField(const QString& initial, QWidget* parent = nullptr);

    // The typed text as it stands, untrimmed.
    std::function<void(const QString& text, End end)> commit;
    std::function<void()> cancel;

    // The length, in UTF-16 units, of the name before its extension: the
    // whole name when it has no dot, or only a leading one.
    static int stemLength(const QString& name);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_stemLength;
    bool m_finished = false;
    // The window the field last took the keyboard in.
    QPointer<QWidget> m_window;
};
