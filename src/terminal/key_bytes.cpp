#include "terminal/key_bytes.h"

namespace {

constexpr char keyEscape = 0x1b;

// What Control makes of a character, as X makes it.
char keyControl(char character)
{
    if ((character >= '@' && character < 0x7f) || character == ' ')
        return char(character & 0x1f);
    if (character == '2')
        return 0;
    if (character >= '3' && character <= '7')
        return char(character - '3' + keyEscape);
    if (character == '8')
        return 0x7f;
    if (character == '/')
        return 0x1f;
    return character;
}

// The modifier parameter of xterm's cursor keys: 1 and a bit for each.
int keyParameter(Qt::KeyboardModifiers modifiers)
{
    return 1 + (modifiers & Qt::ShiftModifier ? 1 : 0) + (modifiers & Qt::AltModifier ? 2 : 0) +
           (modifiers & Qt::ControlModifier ? 4 : 0);
}

// The keypad's keys in application mode send SS3 and a letter, the
// modifier parameter between them when a modifier is held, else what they
// show.
std::optional<QByteArray> keypadBytes(int qtKey, Qt::KeyboardModifiers modifiers, const KeyRequests& requests)
{
    const int parameter = keyParameter(modifiers);
    const auto key = [&requests, parameter](char letter, QByteArray shown) {
        if (!requests.applicationKeypad())
            return shown;
        return QByteArray("\x1bO") + (parameter > 1 ? QByteArray::number(parameter) : QByteArray()) + letter;
    };
    switch (qtKey) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return key('M', "\r");
    case Qt::Key_Slash:
        return key('o', "/");
    case Qt::Key_Asterisk:
        return key('j', "*");
    case Qt::Key_Minus:
        return key('m', "-");
    case Qt::Key_Plus:
        return key('k', "+");
    default:
        return std::nullopt;
    }
}

} // namespace

namespace KeyBytes {

std::optional<QByteArray> of(int qtKey, Qt::KeyboardModifiers modifiers, const KeyRequests& requests)
{
    const bool control = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // The keypad's centre key, with Num Lock off, moves as the cursor keys do.
    if (qtKey == Qt::Key_Clear) {
        const int parameter = keyParameter(modifiers);
        if (parameter > 1)
            return "\x1b[1;" + QByteArray::number(parameter) + 'E';
        return requests.applicationCursor() ? "\x1bOE" : "\x1b[E";
    }
    if (modifiers & Qt::KeypadModifier) {
        if (std::optional<QByteArray> bytes = keypadBytes(qtKey, modifiers, requests))
            return bytes;
    }
    if (requests.reportsKeys() && (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)))
        return std::nullopt;
    QByteArray bytes;
    if (alt)
        bytes += keyEscape;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return bytes + '\r';
    // The back tab is one sequence with Alt held as without it.
    case Qt::Key_Tab:
        return (modifiers & Qt::ShiftModifier) ? "\x1b[Z" : bytes + '\t';
    case Qt::Key_Backtab:
        return "\x1b[Z";
    case Qt::Key_Backspace:
        return bytes + (control ? '\x08' : '\x7f');
    case Qt::Key_Escape:
        return bytes + keyEscape;
    default:
        break;
    }
    if (!control || qtKey < Qt::Key_Space || qtKey > Qt::Key_AsciiTilde)
        return std::nullopt;
    return bytes + keyControl(char(qtKey));
}

} // namespace KeyBytes
