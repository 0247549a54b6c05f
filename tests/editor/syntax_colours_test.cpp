#include "editor/editor_buffer.h"
#include "editor/syntax_colours.h"
#include "support/wait_until.h"
#include "text/syntax_language.h"
#include "text/text_lines.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

namespace {

using namespace Qt::StringLiterals;

// The colours of one editor's text and base, as its model keeps them.
struct Colours {
    std::optional<SyntaxLanguage> language = SyntaxLanguage::forPath(u"unit.c");
    EditorBuffer buffer;
    TextLines base;
    int coloured = 0;
    SyntaxColours colours{{language, buffer, base}, [this] { ++coloured; }};

    // Loads `text` as its own base, as an editor does for a file only read.
    void load(const QString& text)
    {
        base = TextLines(text);
        colours.textReplaced();
        buffer.reset(text);
        colours.colourBase();
        colours.colourWorkingText();
    }
    void settle() const
    {
        ASSERT_TRUE(waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
        QCoreApplication::processEvents();
    }
};

QString source(int lines)
{
    QString text;
    for (int line = 0; line < lines; ++line)
        text += u"int value_%1 = compute(%1); // line\n"_s.arg(line);
    return text;
}

// A base that is the text itself, unedited, holds its colours once: the
// base's lines take the very token lists of the text's. Coloured at once or
// on the pool, the same.
TEST(SyntaxColours, ABaseThatIsTheTextSharesItsColours)
{
    for (const int lines : {20, 5000}) {
        SCOPED_TRACE(lines);
        Colours editor;
        editor.load(source(lines));
        editor.settle();
        for (const qsizetype line : {qsizetype(0), qsizetype(lines - 1)}) {
            const QList<Syntax::Token>& working = editor.colours.workingBlockTokens(line);
            ASSERT_FALSE(working.isEmpty());
            EXPECT_EQ(editor.colours.baseLineTokens(line).constData(), working.constData());
        }
    }
}

// An edit that comes before the text's colours leaves the base to colour
// itself: its lines are coloured as the text's were.
TEST(SyntaxColours, ABaseEditedAwayFromBeforeItsColoursCameIsColouredByItself)
{
    Colours editor;
    editor.load(source(5000));
    editor.buffer.replace({0, 0}, u"x"_s, {1, 1}, EditorBuffer::Step::typing);
    editor.colours.textChanged();
    editor.colours.colourWorkingText();
    editor.settle();
    Colours reference;
    reference.load(source(5000));
    reference.settle();
    for (const qsizetype line : {qsizetype(1), qsizetype(4999)}) {
        ASSERT_FALSE(editor.colours.baseLineTokens(line).isEmpty());
        EXPECT_EQ(editor.colours.baseLineTokens(line), reference.colours.workingBlockTokens(line));
    }
}

} // namespace
