#pragma once

#include "ui/kit_button.h"

// The button above the diff that marks the shown file read and moves on;
// disabled once the file is read. The space bar does the same.
class MarkReadButton : public KitButton {
    Q_OBJECT
public:
    enum class Reading { unread, read };
    explicit MarkReadButton(Reading reading, QWidget* parent = nullptr);

    bool isRead() const { return m_isRead; }
    // "READ" or "MARK READ".
    QString word() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isRead;
};
