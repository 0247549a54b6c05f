#pragma once

#include "chat/chat_column.h"
#include "chat/chat_picture.h"
#include "chat/chat_row.h"
#include "screenkit/address_opener.h"
#include "text/toward.h"
#include "ui/kit_widget.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

// The scrolled column of a chat's rows, painted here rather than made of a
// widget per row, so a conversation of thousands of events opens at its end
// at once: only the rows on screen are laid out, the others count with an
// estimate of their height until they come near, and the view holds still
// while estimates turn into measures above it. Text of replies, messages and
// tool output can be selected across rows and copied; tool rows open onto
// their output with a click or, once Tab has reached them, Space or Return;
// links open through the opener. Code, tables and output wider than the view
// scroll sideways with the wheel or the Left and Right keys.
class ChatTranscript : public KitWidget {
    Q_OBJECT

public:
    // What the column says when no session is shown.
    struct EmptyState {
        QString title;
        QString text;

        friend bool operator==(const EmptyState&, const EmptyState&) = default;
    };

    using Anchor = ChatColumn::Anchor;

    // Spacing and padding of the column.
    static constexpr double rowSpacing = ChatColumn::rowSpacing;
    static constexpr double sidePadding = 16;
    static constexpr double endPadding = ChatColumn::endPadding;

    explicit ChatTranscript(QWidget* parent = nullptr);
    ~ChatTranscript() override;

    const QList<ChatRow>& rows() const;
    // Shows other rows: what was open stays open for the rows kept.
    void setRows(QList<ChatRow> rows);
    // Rows appended at the end and rows changed in place, for a session
    // that grew by one event.
    void apply(const QList<ChatRow>& rows, const ChatRows::Change& change);

    void setWorking(bool working);
    bool isWorking() const;
    void setEmptyState(std::optional<EmptyState> empty);
    const std::optional<EmptyState>& emptyState() const { return m_empty; }

    // Brings the row `id` to the top, or the end of the column to the bottom
    // of the view (an id that names no row does the latter).
    void scrollTo(const std::optional<QString>& id, Anchor anchor);
    bool isAtEnd() const;
    // How far the view is scrolled from the top of the column, and how long
    // the column is counted now.
    double offset() const;
    double contentHeight() const;
    void setOffset(double offset);

    // Whether a tool row shows its output; pressing its line flips it.
    bool isOpen(const QString& id) const;
    void toggle(const QString& id);

    QString selectedText() const;
    void selectAll();

    void setOpener(AddressOpener opener);

    // The rows laid out now; the others are counted by estimate.
    qsizetype laidOutCount() const;
    // Where row `index` sits in the column now, in view coordinates.
    QRectF rowRect(qsizetype index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A character of a selectable text of a row.
    struct Point {
        qsizetype row = 0;
        int text = 0;
        qsizetype position = 0;

        friend auto operator<=>(const Point&, const Point&) = default;
    };
    // What Tab reaches: a tool row that opens, or a link of a row.
    struct Target {
        qsizetype row = 0;
        // The link's text and index within it; -1 for a tool row's line.
        int text = -1;
        int link = -1;

        friend bool operator==(const Target&, const Target&) = default;
    };

    // A place in a row: the row, the place in its coordinates, its picture
    // and the scroll of its boxes.
    struct Hit {
        qsizetype row = 0;
        QPointF local;
        const ChatPicture& picture;
        std::vector<double> offsets;
    };

    double rowWidth() const;
    // The column in this widget's frame.
    ChatColumn& column() const;
    const ChatPicture& picture(qsizetype index) const;
    QPointF rowOrigin(qsizetype index) const;
    std::optional<Hit> hitAt(QPointF position) const;
    // Scrolls the boxes of the rows on screen sideways by `dx`; of one row,
    // `only` that box when given.
    void shiftBoxes(double dx);
    void shiftBoxes(qsizetype index, double dx, std::optional<int> only);
    // How far each of a row's boxes is scrolled sideways.
    std::vector<double> offsets(qsizetype index) const;
    // Whether a point off any text gives none or the nearest place.
    enum class Snap { exact, nearest };
    std::optional<Point> pointAt(QPointF position, Snap snap);
    std::vector<std::optional<ChatPicture::Selected>> selectionOf(qsizetype index) const;
    void follow(const QString& address);
    QList<Target> targets(qsizetype row);
    void moveTarget(Toward toward);
    void activate(const Target& target);
    std::optional<QRectF> targetRect(const Target& target);
    QRectF thumbRect() const;
    void paintEmpty(QPainter& painter);
    void paintWorking(QPainter& painter, double top);

    mutable ChatColumn m_column;
    QHash<QString, std::vector<double>> m_offsets;
    std::optional<EmptyState> m_empty;
    std::optional<Point> m_anchor;
    std::optional<Point> m_focus;
    bool m_selecting = false;
    std::optional<QString> m_pressedLink;
    std::optional<QString> m_pressedToggle;
    std::optional<double> m_thumbGrab;
    std::optional<Target> m_target;
    bool m_keyboardFocus = false;
    AddressOpener m_opener;
    QTimer m_spin;
    int m_spinStep = 0;
};
