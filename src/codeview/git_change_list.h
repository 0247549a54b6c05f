#pragma once

#include "codeview/git_panel_texts.h"
#include "ui/kit_widget.h"

#include <functional>
#include <optional>

class QMenu;

// The git panel's changed files, in section headers and change rows: a header for each section with its chevron,
// title, count and, under the pointer, its action icons; then, when the
// section is open, one row per change with its name, folder or origin, its
// letter and, under the pointer, its icon actions. Only the lines in view are
// painted, so ten thousand changes cost no more than a screenful. Up and Down
// move through the lines, Return or Space folds a header or opens a file, and
// the Menu key or Shift+F10 opens the line's menu, which holds every action
// of the line.
class GitChangeList : public KitWidget {
    Q_OBJECT

public:
    using Section = GitPanelTexts::Section;

    struct Line {
        Section section = Section::changes;
        // A header when absent.
        std::optional<GitChange> change;
        // For a header: the section's size and whether its rows show.
        qsizetype count = 0;
        bool isOpen = true;

        friend bool operator==(const Line&, const Line&) = default;
    };
    // An icon action of a header or row.
    struct Action {
        QChar glyph;
        QString help;
        std::function<void()> run;
    };

    explicit GitChangeList(QWidget* parent = nullptr);

    void setLines(QList<Line> lines);
    const QList<Line>& lines() const { return m_lines; }
    void setSelectedPath(const std::optional<QString>& path);

    // The icon actions of a line, in display order.
    std::function<QList<Action>(const Line& line)> actionsOf;
    // The menu of a line, parented to the list.
    std::function<QMenu*(const Line& line)> menuOf;
    std::function<void(Section section)> toggle;
    std::function<void(const QString& path)> open;
    // The line under the keyboard; none before the keyboard came to the list.
    std::optional<Line> keyedLine() const;
    // Takes the keyboard, on the line it was on, else on the selected file's
    // first row, else on the first line.
    void takeKeyboard();

    QRectF lineRect(qsizetype line) const;
    // The place of the line's icon action at `index`.
    QRectF actionRect(qsizetype line, qsizetype index) const;
    // The first row of the path in a section; -1 when not shown.
    qsizetype lineOf(Section section, const std::optional<QString>& path = std::nullopt) const;
    // What the line's parts say under the pointer.
    QString toolTipAt(const QPointF& point) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void measure();
    qsizetype lineAt(double y) const;
    // The band of a header that folds and hovers: below its empty inset.
    QRectF bandRect(qsizetype line) const;
    QRectF letterRect(qsizetype line) const;
    qsizetype actionCount(qsizetype line) const;
    // The hovered line, or the keyed one while the keyboard moves.
    bool showsActions(qsizetype line) const;
    void paintHeader(QPainter& painter, qsizetype line) const;
    void paintRow(QPainter& painter, qsizetype line) const;
    void paintActions(QPainter& painter, qsizetype line) const;
    void activate(qsizetype line);
    void moveKeyed(int step);

    QList<Line> m_lines;
    // The top of each line, and the bottom of the last.
    QList<double> m_tops{0};
    std::optional<QString> m_selected;
    qsizetype m_hovered = -1;
    qsizetype m_hoveredAction = -1;
    qsizetype m_keyed = -1;
    bool m_keyboardShown = false;
};
