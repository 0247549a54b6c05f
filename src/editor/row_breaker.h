#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QStringView>

#include <array>

// Where a line of the editor breaks into rows at a given width, worked out
// from the font's advances alone so every line of a large file can be
// measured without laying it out. Rows break after a run of spaces or tabs;
// a word longer than a row breaks anywhere, but never inside a surrogate
// pair nor before a combining mark. Spaces at a row's end hang past the
// width, as they do in text systems, so a row never starts with the space
// that ended a word. Tabs stop where the text layout's default tab stops are.
class RowBreaker {
public:
    // A width of 0 or less never breaks.
    RowBreaker(const QFont& font, double width);

    double width() const { return m_width; }
    // The offsets within `line` where its second and later rows start; none
    // for a line that fits one row.
    QList<qsizetype> breaks(QStringView line) const;
    qsizetype rowCount(QStringView line) const;

private:
    double advance(char32_t codePoint) const;
    // The x after the text from `from` to `to` laid on a row of its own.
    double measure(QStringView line, qsizetype from, qsizetype to) const;
    double tabAdvance(double x) const;
    bool fitsOneRow(QStringView line) const;

    QFont m_font;
    double m_width;
    double m_tabStop;
    std::array<double, 128> m_ascii{};
    mutable QHash<char32_t, double> m_others;
};
