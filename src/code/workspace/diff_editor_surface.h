#pragma once

#include "text/syntax_issue.h"
#include "text/syntax_language.h"
#include "text/text_range.h"

#include <QList>
#include <QString>

#include <optional>

// The editor a handle drives once it has been shown. The editor library
// implements it with its view; the handle owns it from then on, so a tab
// keeps its scroll position, selection and undo history while it lives.
class DiffEditorSurface {
public:
    virtual ~DiffEditorSurface() = default;

    // Whether a load keeps the scroll position or goes to the first change.
    enum class Scroll { reset, kept };
    // Whether the user may change the text shown.
    enum class Access { readOnly, editable };

    // Shows `working` against `base` with a fresh undo history.
    virtual void load(const QString& base, const QString& working, const std::optional<SyntaxLanguage>& language,
                      Access access, Scroll scroll) = 0;
    virtual void setBase(const QString& base) = 0;
    virtual QString text() const = 0;
    // The number of lines, at least 1.
    virtual int lineCount() const = 0;
    // Replaces the text as one undo step named `actionName`; false when the
    // text was already that and nothing happened.
    virtual bool replaceText(const QString& text, const QString& actionName) = 0;
    // Scrolls to the 1-based line and selects `range` within it.
    virtual void reveal(int line, TextRange range) = 0;
    virtual void goToLine(int line) = 0;
    virtual void stepHunk(int step) = 0;
    // Scrolls to the next merge-conflict region, after the last one back to
    // the first.
    virtual void nextConflict() = 0;
    virtual void showIssues(const QList<SyntaxIssue>& issues) = 0;
    virtual void focus() = 0;
};
