/*
 * Puts its text on the clipboard when pressed and swaps the glyph for a green tick until a timer
 * brings the first one back. Calling copy() directly does the same as a press.
 */
#include "stackview/copy_button.h"

#include "stack/stack_color.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString copyGlyph = QString(QChar(0xF0C5));
const QString copiedGlyph = QString(QChar(0xF00C));
// After presses at 0 and 1000 ms the tick goes at 1500, half a second after the second press.
constexpr int copiedMillis = 1500;

} // namespace

CopyButton::CopyButton(QString text, QWidget* parent)
    : CommandSegment(copyGlyph, u"Copy"_s, u"Copy: "_s + text, parent), m_text(std::move(text))
{
    connect(this, &KitButton::clicked, this, &CopyButton::copy);
}

void CopyButton::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_text);
    setCopied(true);
    // Each copy has its own wait; the first one to end takes the tick away.
    QTimer::singleShot(copiedMillis, this, [this] { setCopied(false); });
}

void CopyButton::setCopied(bool copied)
{
    m_copied = copied;
    setAccessibleName(copied ? u"Copied"_s : u"Copy"_s);
    setGlyph(copied ? copiedGlyph : copyGlyph, copied ? StackColor::stackGreen : StackColor::stackPaper);
}

#include "moc_copy_button.cpp"
