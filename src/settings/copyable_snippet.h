#pragma once

#include "ui/kit_widget.h"

#include <QTimer>

class NewButton;
class StyledLabel;

// A boxed text to copy, such as a command to run once: the text, and a COPY
// button that puts it on the clipboard and reads COPIED for two seconds.
class CopyableSnippet : public KitWidget {
    Q_OBJECT
public:
    static constexpr int copiedMilliseconds = 2000;

    explicit CopyableSnippet(QString text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    NewButton& copyButton() const { return *m_copy; }
    void copy();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    NewButton* m_copy;
    QTimer m_copied;
};
