#pragma once

#include "codeview/sidebar_line.h"
#include "codeview/sidebar_row_painter.h"
#include "ui/kit_widget.h"

#include <QPointer>

class CodeWorkspace;
class NamingRow;
class QMenu;

// The sidebar's file tree: folder and file rows painted, only those in
// view, over the workspace's scan, with the name field as a real line edit
// where the workspace names an item. A click opens a file as a preview and a
// double click keeps it; a click on a folder opens or closes it; a file row
// drags out as its file URL. Up and Down move through the rows, Right and
// Left open and close a folder, Return opens a file to keep, and the Menu
// key or Shift+F10 opens the row's menu. Everything shown is read from the
// workspace; the list keeps only hover, the keyboard's row and a press.
class FileTreeList : public KitWidget {
    Q_OBJECT

public:
    explicit FileTreeList(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // The workspace changed: the rows and lines are worked out again once
    // the changes that come together are in, or before they are next read.
    void refresh();
    // Works them out now when the workspace changed since.
    void freshen();
    const QList<FileTree::Row>& rows();
    const QList<SidebarLine>& lines();
    QRectF lineRect(qsizetype line) const;
    // The line with this id; -1 when none is shown.
    qsizetype lineOf(const QString& id);
    NamingRow* namingRow();
    // The row the keyboard is on; none before the first key or click.
    const std::optional<QString>& keyedId() const { return m_keyed; }

    // The menu of the line (a row's), or of the list (-1 or the name field).
    QMenu* makeMenu(qsizetype line);
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void measure();
    void placeNamingRow();
    qsizetype lineAt(double y) const;
    qsizetype shownLineOf(const QString& id) const;
    QFont nameFont() const;
    SidebarRowPainter::FileLook fileLook(qsizetype line) const;
    QString toolTipAt(const QPointF& point) const;
    // A click on the line: a file opens as a preview, a folder turns.
    void click(qsizetype line);
    void moveKeyed(int step);
    void showKeyed();
    void dragFile(const CodeFile& file);

    CodeWorkspace& m_workspace;
    QList<FileTree::Row> m_rows;
    QList<SidebarLine> m_lines;
    // The top of each line, and the bottom of the last.
    QList<double> m_tops;
    QPointer<NamingRow> m_namingRow;
    qsizetype m_hovered = -1;
    std::optional<QString> m_keyed;
    // The keyboard moved through the rows, so the keyed row shows its ring.
    bool m_keyboardShown = false;
    qsizetype m_pressed = -1;
    QPointF m_pressAt;
    // The second press of a double click kept a file; its release does
    // nothing more.
    bool m_doubleClicked = false;
    bool m_stale = false;
    bool m_refreshing = false;
};
