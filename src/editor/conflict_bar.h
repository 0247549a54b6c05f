#pragma once

#include "text/conflict_region.h"
#include "editor/diff_editor_style.h"
#include "ui/kit_button.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>

// The bar laid over a conflict region's first marker line: three buttons that
// keep the current side, the incoming side or both, and the two sides' labels
// after them. It only shows the region and reports the button pressed; the
// editor resolves.
class ConflictBar : public QWidget {
    Q_OBJECT

public:
    explicit ConflictBar(QWidget* parent = nullptr);

    // Shows `region` in `style` and calls `choose` with the button pressed.
    // The texts, fonts and colours are set again only when the labels or the
    // style changed.
    void configure(const ConflictRegion& region, const DiffEditorStyle& style,
                   std::function<void(ConflictChoice)> choose);

    KitButton& button(ConflictChoice choice) const;
    const QString& label() const { return m_label; }
    const QColor& fill() const { return m_fill; }
    const QFont& labelFont() const { return m_labelFont; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Button;

    void layOut();

    std::function<void(ConflictChoice)> m_choose;
    std::array<Button*, 3> m_buttons{};
    QString m_label;
    QFont m_labelFont;
    QColor m_fill = Qt::transparent;
    QColor m_labelInk;
    // The labels and style shown now.
    std::optional<std::pair<std::pair<QString, QString>, DiffEditorStyle>> m_configured;
};
