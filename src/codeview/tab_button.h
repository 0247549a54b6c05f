#pragma once

#include "code/workspace/open_file.h"
#include "ui/keyboard_reach.h"
#include "ui/kit_widget.h"

#include <QPointer>

class CodeWorkspace;
class ColourDot;
class QMenu;
class TabCloseButton;

// One open file in the tab bar: its mark, its name (slanted while it is a
// preview) and its close button. A click selects it, a double click keeps
// it, and its menu closes it, the others or all, moves it to a window of its
// own or keeps it. The keyboard reaches it: Space or Return selects it, the
// Menu key opens its menu.
class TabButton : public KitWidget {
    Q_OBJECT
public:
    TabButton(CodeWorkspace& workspace, OpenFile& tab, QWidget* parent = nullptr);

    OpenFile* tab() const { return m_tab; }
    // Reads the tab again: its name, kind, mark and unsaved state.
    void refresh();
    void setActive(bool isActive);
    bool isActive() const { return m_isActive; }

    // The last part of the tab's path.
    QString name() const;
    bool isSlanted() const;
    ColourDot& markDot() const { return *m_mark; }
    TabCloseButton& closeButton() const { return *m_close; }
    QMenu* makeMenu(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void select();
    void keepOpen();
    QFont nameFont() const;
    void place();

    CodeWorkspace& m_workspace;
    QPointer<OpenFile> m_tab;
    bool m_isActive = false;
    // Before the children: their arrival is an event it follows.
    KeyboardReach m_reach{*this};
    ColourDot* m_mark;
    TabCloseButton* m_close;
};
