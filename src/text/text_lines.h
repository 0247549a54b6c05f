#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// A text together with its lines: the pieces between line feeds, without the
// line feeds. A final line feed starts no empty last line, so "a" and "a\n"
// both have the one line "a" and the empty text has none.
//
// Every line feed ends a line, one after a carriage return too: the carriage
// return stays at the end of its line's text. This is the one line model of
// the diff, the editor's lines and the places of a language server's findings
// (`breaks`), so that all three count the same lines whatever carriage
// returns the text holds; the workspace makes a file's "\r\n" pairs "\n" when
// it reads it, and a pair the user makes later is a line of its own here.
//
// The lines are views into `text`. The text is never changed after the split,
// so copies share its buffer and their views stay valid. The split is made
// when the lines are first asked for, by the object asked (one thread at a
// time, as any value): a text only counted or diffed against itself, as an
// editor's unedited base, never holds a view of every line.
class TextLines {
public:
    TextLines() = default;
    explicit TextLines(QString text) : m_text(std::move(text)) {}

    const QString& text() const { return m_text; }
    const QList<QStringView>& lines() const;
    // The number of `lines`, counted without splitting.
    qsizetype lineCount() const;
    // Whether `text` is this text in its very characters, not a copy: an
    // editor's text that still is its base.
    bool holds(const QString& text) const
    {
        return text.size() == m_text.size() && text.constData() == m_text.constData();
    }

    // Whether the text's last character is a line feed.
    static bool endsWithLineFeed(QStringView text);

    // The offset after every line feed of `text`, plus `offset`: where the
    // lines after its first start.
    static QList<qsizetype> breaks(QStringView text, qsizetype offset = 0);
    // Where every line of `text` starts: 0, then its `breaks`.
    static QList<qsizetype> starts(QStringView text);

private:
    QString m_text;
    mutable std::optional<QList<QStringView>> m_lines;
    mutable std::optional<qsizetype> m_lineCount;
};
