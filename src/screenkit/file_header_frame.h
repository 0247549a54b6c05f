#pragma once

#include "ui/kit_widget.h"

class QBoxLayout;

// The frame of a file's header: its information and its controls beside each
// other while the width allows, the controls under the information
// otherwise, 20 pixels in from the sides and 12 from the top and bottom, on
// the panel ground.
class FileHeaderFrame : public KitWidget {
    Q_OBJECT

public:
    bool isNarrow() const;

protected:
    explicit FileHeaderFrame(QWidget* parent = nullptr);

    // Both are children of the frame; in the narrow arrangement the controls
    // keep to `narrowAlignment`.
    void setParts(QWidget* info, QWidget* controls, Qt::Alignment narrowAlignment);
    // Picks the arrangement that fits the current width.
    void arrange();

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QBoxLayout* m_layout;
    QWidget* m_info = nullptr;
    QWidget* m_controls = nullptr;
    Qt::Alignment m_narrowAlignment = Qt::AlignLeft;
};
