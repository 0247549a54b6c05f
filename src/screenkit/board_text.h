#pragma once

#include "screenkit/card_layout.h"
#include "ui/kit_widget.h"
#include "ui/palette.h"

#include <QColor>
#include <QString>

#include <optional>

// A text of the board in one style and a palette colour (or a fixed colour),
// wrapped onto as many lines as the width needs.
class BoardText : public KitWidget {
    Q_OBJECT
public:
    using Role = QColor Palette::*;

    BoardText(QString text, GSFont style, Role role, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setRole(Role role);
    // A colour that wins over the palette role; none goes back to the role.
    void setColour(std::optional<QColor> colour);
    QColor colour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    GSFont m_style;
    Role m_role;
    std::optional<QColor> m_colour;
    CardLayout<int> m_heights;
};
