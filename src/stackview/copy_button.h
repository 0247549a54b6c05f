#pragma once

#include "stackview/command_segment.h"

// Copies its text to the clipboard and shows a tick for a moment and a half.
class CopyButton : public CommandSegment {
    Q_OBJECT
public:
    explicit CopyButton(QString text, QWidget* parent = nullptr);

    bool isCopied() const { return m_copied; }
    void copy();

private:
    void setCopied(bool copied);

    QString m_text;
    bool m_copied = false;
};
