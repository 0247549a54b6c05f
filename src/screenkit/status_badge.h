#pragma once

#include "ui/kit_button.h"
#include "ui/look.h"

#include <functional>

// A file header's count of something to step through, such as problems or
// merge conflicts: a 6-point dot and the text, both in one colour, in the
// caption face. The whole of it takes the click.
class StatusBadge : public KitButton {
    Q_OBJECT

public:
    using Colour = std::function<QColor(const Look&)>;

    explicit StatusBadge(QWidget* parent = nullptr);

    void setText(const QString& text, Colour colour);
    const QString& text() const { return m_text; }
    QColor colour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Colour m_colour;
};
