#pragma once

#include "ui/segmented_control.h"

#include <QList>
#include <QString>

// The settings window's tab row: one segment per page, an icon above its
// title, the current page on a raised card. The page belongs to the window: a
// click or Space on a segment reports it and the window shows that page.
class SettingsTabs : public SegmentedControl {
    Q_OBJECT
public:
    struct Tab {
        QString title;
        // A glyph of the bundled icon font.
        QChar icon;
    };

    explicit SettingsTabs(QList<Tab> tabs, QWidget* parent = nullptr);

    const QList<Tab>& tabs() const { return m_tabs; }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

protected:
    int segmentCount() const override { return int(m_tabs.size()); }
    QSizeF segmentSize(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Tab> m_tabs;
    int m_current = 0;
};
