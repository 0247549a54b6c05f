#pragma once

#include "text/syntax.h"
#include "text/syntax_language.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class EditorBuffer;
class TextLines;

// The syntax colours of the editor's working text and of its base, line by
// line. A large text is coloured on the pool so it shows and takes keys at
// once; its colours are taken only while the text is still the one they were
// made for. Until then the colours it had stay.
class SyntaxColours : public QObject {
public:
    struct Sources {
        const std::optional<SyntaxLanguage>& language;
        const EditorBuffer& buffer;
        const TextLines& base;
    };

    // `coloured` is told when colours worked out on the pool came in.
    SyntaxColours(Sources sources, std::function<void()> coloured);

    const QList<Syntax::Token>& baseLineTokens(qsizetype line) const;
    const QList<Syntax::Token>& workingBlockTokens(qsizetype block) const;

    // A base that is the working text in its very characters (unedited) takes
    // the working text's colours instead of a second set of its own; should
    // the text change before they came, the base is coloured by itself then.
    void colourBase();
    void colourWorkingText();
    // The working text changed: colours under way for the old one are
    // dropped.
    void textChanged() { ++m_textGeneration; }
    // A new text came in: its colours are worked out from nothing.
    void textReplaced()
    {
        m_workingSyntax.clear();
        textChanged();
    }
    // Counts the changes of the working text, for work on the pool to tell
    // whether the text it was given is still the text.
    quint64 textGeneration() const { return m_textGeneration; }
    // The working text changed and is coloured later: its old colours stand
    // until then, moved with the lines the last change added or removed.
    void shiftWithChange();
    // Whether the text is as large as to be coloured and diffed once typing
    // pauses rather than at every change.
    static bool isLarge(qsizetype lines);

private:
    void colour(const QString& text, const QList<qsizetype>& starts, const quint64& generation,
                const std::function<void(QList<QList<Syntax::Token>>)>& store);
    // Colours a base of its own, not the working text.
    void colourOwnBase();
    // The working text's colours came in: a base waiting for them takes them.
    void storeWorking(QList<QList<Syntax::Token>> tokens);

    Sources m_sources;
    std::function<void()> m_coloured;
    QList<QList<Syntax::Token>> m_baseSyntax;
    quint64 m_baseGeneration = 0;
    // The base waits for the colours of the working text, which it is.
    bool m_baseFromWorking = false;
    QList<QList<Syntax::Token>> m_workingSyntax;
    // Counts the changes of the text, so colours worked out for an older one
    // are dropped.
    quint64 m_textGeneration = 0;
};
