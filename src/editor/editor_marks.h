#pragma once

#include "editor/ruler_mark.h"
#include "text/hyphens.h"
#include "text/syntax_issue.h"
#include "text/text_range.h"

#include <QList>
#include <QString>

#include <optional>

class DiffBlocks;
class EditorBuffer;
struct UnifiedDiff;

// The marks painted with the editor's text and on its overview ruler: the
// other places of the word at the caret, the bracket pair beside it, the
// issues' underlines and the find bar's matches. Each setter answers whether
// the text must be painted again.
class EditorMarks {
public:
    // The ruler marks no more places than this.
    static constexpr qsizetype findMarkLimit = 2000;

    // An issue's underline: where, and in which colour.
    struct Underline {
        TextRange range;
        SyntaxIssue::Severity severity = SyntaxIssue::Severity::error;

        friend bool operator==(const Underline&, const Underline&) = default;
    };

    struct Sources {
        const EditorBuffer& buffer;
        const UnifiedDiff& diff;
        const DiffBlocks& blocks;
    };

    explicit EditorMarks(Sources sources) : m_sources(sources) {}

    const QList<SyntaxIssue>& issues() const { return m_issues; }
    // The underlines in painting order, warnings first so errors show over
    // them. The underlines of one severity are in text order, the ranges of
    // its issues joined where they overlap or touch, so a row finds its own
    // without looking at the others.
    const QList<Underline>& underlines() const { return m_underlines; }
    const QList<TextRange>& occurrences() const { return m_occurrences; }
    const QList<TextRange>& bracketPair() const { return m_bracketPair; }
    // The find bar's matches while it shows, in text order; at most
    // `findMarkLimit` of them.
    const QList<TextRange>& findMatches() const;
    const std::optional<QString>& findString() const { return m_findString; }

    bool setIssues(const QList<SyntaxIssue>& issues);
    // Lays the underlines from the issues' line numbers again.
    bool layIssues();
    // The occurrences and the bracket pair for the selection as it is now.
    bool refreshOccurrences(Hyphens hyphens);
    bool setFindString(std::optional<QString> find);
    // The text, the diff or the geometry changed: the matches and the
    // ruler's marks are worked out again when next asked.
    void drop();
    // The ruler's marks as fractions of the text's full height, for a view
    // `visibleHeight` tall.
    const QList<RulerMark>& rulerMarks(double visibleHeight) const;

private:
    Sources m_sources;
    mutable std::optional<QList<RulerMark>> m_marks;
    mutable std::optional<QList<TextRange>> m_findMatches;
    std::optional<QString> m_findString;
    QList<SyntaxIssue> m_issues;
    QList<Underline> m_underlines;
    QList<TextRange> m_occurrences;
    QList<TextRange> m_bracketPair;
};
