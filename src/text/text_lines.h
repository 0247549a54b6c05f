#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A text together with its lines: the pieces between line feeds, without the
// line feeds. A final line feed starts no empty last line, so "a" and "a\n"
// both have the one line "a" and the empty text has none.
//
// Lines are cut at user-perceived characters: "\r\n" is one character, not a
// line feed, and stays inside its line. Callers hand in texts whose line
// breaks are single line feeds.
//
// The lines are views into `text`. The text is never changed after the split,
// so copies share its buffer and their views stay valid.
class TextLines {
public:
    TextLines() = default;
    explicit TextLines(QString text);

    const QString& text() const { return m_text; }
    const QList<QStringView>& lines() const { return m_lines; }

    // Whether the text's last character is a line feed ("\r\n" is not one).
    static bool endsWithLineFeed(QStringView text);

private:
    QString m_text;
    QList<QStringView> m_lines;
};
