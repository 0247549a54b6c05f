#pragma once

#include "code/search/search_row.h"
#include "ui/kit_widget.h"

#include <functional>

class SearchToggle;

// The search's results as painted rows: a file's heading with its chevron,
// name, folder and count, then its matches with their line numbers and
// previews, the matched text on green. Only the rows in view are painted.
// With the keys, Up and Down move a marked row, Return opens its match or
// folds its heading, Left and Right fold and unfold.
class SearchResultsList : public KitWidget {
    Q_OBJECT

public:
    explicit SearchResultsList(QWidget* parent = nullptr);

    void setRows(QList<SearchRow> rows, QSet<QString> folded);
    // The hovered match offers to replace it alone.
    void setOffersReplace(bool offers);
    const QList<SearchRow>& rows() const { return m_rows; }
    QRectF rowRect(qsizetype row) const;
    // Where the replace button of a match row stands.
    QRectF replaceRect(qsizetype row) const;
    // The row the keys work on; -1 before the list had them.
    qsizetype current() const { return m_current; }
    // Replaces the match it stands on: shown over the hovered match, or the
    // marked one while the list has the keys, when replacing is offered.
    SearchToggle* replaceButton() const { return m_replaceOne; }

    // A heading was clicked.
    std::function<void(const QString& path)> toggleFolded;
    std::function<void(const SearchRow& row)> openMatch;
    std::function<void(const SearchRow& row)> replaceMatch;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Whether the pointer rests on a row.
    enum class Pointer { away, over };

    void measure();
    qsizetype rowAt(double y) const;
    void paintFile(QPainter& painter, const QRectF& frame, const SearchRow& row) const;
    void paintMatch(QPainter& painter, const QRectF& frame, const SearchRow& row, Pointer pointer) const;
    void setCurrent(qsizetype row);
    // Puts the replace button over the row it serves, or hides it.
    void placeReplace();

    QList<SearchRow> m_rows;
    QSet<QString> m_folded;
    // The top of each row, and the bottom of the last.
    QList<double> m_tops{0};
    bool m_offersReplace = false;
    qsizetype m_hovered = -1;
    qsizetype m_current = -1;
    SearchToggle* m_replaceOne;
    // The row the replace button serves while it shows.
    qsizetype m_replaceRow = -1;
};
