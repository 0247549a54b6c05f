#pragma once

#include "chat/chat_picture.h"
#include "chat/chat_row.h"
#include "screenkit/address_opener.h"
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
// links open through the opener.
class ChatTranscript : public KitWidget {
    Q_OBJECT

public:
    // What the column says when no session is shown.
    struct EmptyState {
        QString title;
        QString text;

        friend bool operator==(const EmptyState&, const EmptyState&) = default;
    };

    // Where a row lands when scrolled to.
    enum class Anchor { top, bottom };

    // Spacing and padding of the column.
    static constexpr double rowSpacing = 12;
    static constexpr double sidePadding = 16;
    static constexpr double endPadding = 14;

    explicit ChatTranscript(QWidget* parent = nullptr);
    ~ChatTranscript() override;

    const QList<ChatRow>& rows() const { return m_rows; }
    // Shows other rows: what was open stays open for the rows kept.
    void setRows(QList<ChatRow> rows);
    // Rows appended at the end and rows changed in place, for a session
    // that grew by one event.
    void apply(const QList<ChatRow>& rows, const ChatRows::Change& change);

    void setWorking(bool working);
    bool isWorking() const { return m_working; }
    void setEmptyState(std::optional<EmptyState> empty);
    const std::optional<EmptyState>& emptyState() const { return m_empty; }

    // Brings the row `id` to the top, or the end of the column to the bottom
    // of the view (an id that names no row does the latter).
    void scrollTo(const std::optional<QString>& id, Anchor anchor);
    bool isAtEnd() const;
    // How far the view is scrolled from the top of the column, and how long
    // the column is counted now.
    double offset() const { return m_top; }
    double contentHeight() const;
    void setOffset(double offset);

    // Whether a tool row shows its output; pressing its line flips it.
    bool isOpen(const QString& id) const { return m_open.contains(id); }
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
    struct Measure {
        double height = 0;
        // The width it was laid out at; none while it is an estimate.
        std::optional<double> width;
        std::shared_ptr<const ChatPicture> picture;
    };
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

    double rowWidth() const;
    double estimate(const ChatRow& row) const;
    const ChatPicture& picture(qsizetype index);
    void forgetPictures();
    void settle();
    void dropFarPictures(qsizetype first, qsizetype last);
    double rowTop(qsizetype index) const;
    double rowsBottom() const;
    double trailHeight() const;
    qsizetype rowAt(double y) const;
    void clampTop();
    std::vector<double>& offsets(qsizetype index);
    std::optional<Point> pointAt(QPointF position, bool nearest);
    std::vector<std::optional<ChatPicture::Selected>> selectionOf(qsizetype index);
    void follow(const QString& address);
    QList<Target> targets(qsizetype row);
    void moveTarget(bool forward);
    void activate(const Target& target);
    std::optional<QRectF> targetRect(const Target& target);
    QRectF thumbRect() const;
    void paintEmpty(QPainter& painter);
    void paintWorking(QPainter& painter, double top);

    QList<ChatRow> m_rows;
    std::vector<Measure> m_measures;
    QSet<QString> m_open;
    QHash<QString, std::vector<double>> m_offsets;
    bool m_working = false;
    std::optional<EmptyState> m_empty;
    double m_top = 0;
    // The view follows the end as rows come.
    bool m_atEnd = true;
    std::optional<std::pair<QString, Anchor>> m_pendingScroll;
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
    double m_laidWidth = 0;
};
