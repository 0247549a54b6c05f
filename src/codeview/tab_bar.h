#pragma once

#include "ui/kit_widget.h"

#include <QHash>
#include <QPointer>

class CodeWorkspace;
class OpenFile;
class QHBoxLayout;
class QPropertyAnimation;
class QScrollArea;
class TabButton;

// The strip of open files above the file: one button per tab of the
// workspace, in its order, scrolling sideways, and bringing the selected tab
// into view whenever the selection moves. Ctrl+Tab and Ctrl+Shift+Tab go
// round the tabs.
class TabBar : public KitWidget {
    Q_OBJECT
public:
    explicit TabBar(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // The buttons in tab order.
    QList<TabButton*> buttons() const;
    TabButton* button(const QString& path) const;
    QScrollArea& strip() const { return *m_strip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void selectionChanged();
    void scrollToSelection();

    CodeWorkspace& m_workspace;
    QScrollArea* m_strip;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    QHash<OpenFile*, TabButton*> m_buttons;
    QPropertyAnimation* m_scroll;
};
