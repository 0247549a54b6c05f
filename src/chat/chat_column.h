#pragma once

#include "chat/chat_picture.h"
#include "chat/chat_row.h"
#include "ui/look.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The column of a chat's rows as a scrolled view sees it: where each row
// sits, how far the view is scrolled, and the rows laid out so far. Only rows
// that come on screen are laid out; the others count with an estimate of
// their height, and what the view showed holds still while estimates turn
// into measures. No widget: the transcript paints from it.
class ChatColumn {
public:
    // Where a row lands when scrolled to.
    enum class Anchor { top, bottom };

    static constexpr double rowSpacing = 12;
    static constexpr double endPadding = 14;
    static constexpr double workingHeight = 16;

    // What the column is laid out in: the rows' width, the view's height and
    // the look. A new width or look lays every row out again.
    struct Frame {
        double width = 1;
        double viewport = 0;
        Look look;

        friend bool operator==(const Frame&, const Frame&) = default;
    };
    void setFrame(const Frame& frame);

    const QList<ChatRow>& rows() const { return m_rows; }
    // Shows other rows; rows kept unchanged keep their measures.
    void setRows(QList<ChatRow> rows);
    void apply(const QList<ChatRow>& rows, const ChatRows::Change& change);

    // A progress line follows the rows while the agent works.
    void setWorking(bool working) { m_working = working; }
    bool isWorking() const { return m_working; }

    // The row laid out at the frame's width: a cache that reading fills.
    const ChatPicture& picture(qsizetype index) const;
    qsizetype laidOutCount() const;

    double rowTop(qsizetype index) const;
    double rowHeight(qsizetype index) const { return m_measures[std::size_t(index)].height; }
    // The row at `y` (or the nearest); -1 without rows.
    qsizetype rowAt(double y) const;
    double rowsBottom() const;
    double contentHeight() const;

    double offset() const { return m_top; }
    void setOffset(double offset);
    bool isAtEnd() const;
    // Brings the row `id` to the top, or the end to the bottom (an id that
    // names no row does the latter), when next settled.
    void scrollTo(const std::optional<QString>& id, Anchor anchor);
    // Lays out the rows on screen and places the view as asked.
    void settle();

    bool isOpen(const QString& id) const { return m_open.contains(id); }
    // Opens or closes a tool row with output; false when nothing changed.
    bool toggle(const QString& id);

private:
    struct Measure {
        double height = 0;
        // The width it was laid out at; none while it is an estimate.
        std::optional<double> width;
        std::shared_ptr<const ChatPicture> picture;
    };

    double estimate(const ChatRow& row) const;
    bool isLaidOut(qsizetype index) const;
    void forgetPictures();
    void clampTop();
    void dropFarPictures(qsizetype first, qsizetype last);

    Frame m_frame;
    QList<ChatRow> m_rows;
    mutable std::vector<Measure> m_measures;
    QSet<QString> m_open;
    bool m_working = false;
    double m_top = 0;
    // The view follows the end as rows come.
    bool m_atEnd = true;
    std::optional<std::pair<QString, Anchor>> m_pendingScroll;
};
