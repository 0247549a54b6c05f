#pragma once

#include "text/hyphens.h"

#include <QPointF>
#include <QString>

#include <optional>

class LanguageAssist;
class QWidget;

// What the cards of the language help ask of the editor's assistant: the
// source to ask while it can answer, the text and its caret, the character
// under a point, and where a card goes by the text.
class AssistHost {
public:
    enum class Side { above, below };

    // The source, only while it has a server with the document open and the
    // text can be edited.
    virtual LanguageAssist* activeSource() const = 0;
    virtual Hyphens hyphens() const = 0;
    virtual const QString& text() const = 0;
    virtual qsizetype caret() const = 0;
    // The character under a point of the text's viewport: none past the end
    // of a line or in empty space.
    virtual std::optional<qsizetype> characterIndex(QPointF point) const = 0;
    // Shows a popup by the text at `location`, on the side preferred where
    // it fits; hides it when that text is scrolled out of sight.
    virtual void place(QWidget& popup, qsizetype location, Side side) = 0;

protected:
    ~AssistHost() = default;
};
