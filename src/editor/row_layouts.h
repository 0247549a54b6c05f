#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <memory>

// The laid-out rows of the last paint, kept for the next one: most rows come
// back with the same text and formats, and shaping them again is most of a
// paint's time on a screen of long lines.
class RowLayouts {
public:
    struct Row {
        QString text;
        QFont font;
        QList<QTextLayout::FormatRange> formats;
        // An input method's composition, at `compositionAt` when not -1.
        int compositionAt = -1;
        QString composition;

        friend bool operator==(const Row&, const Row&) = default;
    };

    // The row laid out as one unwrapped line: the same layout as before when
    // the last paint or anything since asked for this row.
    std::shared_ptr<const QTextLayout> layout(Row row);
    // A paint ended: rows asked for neither in it nor since the one before
    // are let go.
    void paintEnded();

private:
    struct Entry {
        Row row;
        std::shared_ptr<const QTextLayout> layout;
    };
    using Entries = QHash<QString, QList<Entry>>;
    static std::shared_ptr<const QTextLayout> take(Entries& from, const Row& row);

    Entries m_current;
    Entries m_previous;
};
