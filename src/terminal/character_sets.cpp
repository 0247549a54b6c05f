/*
 * Tracks the designated character sets, and on a restore returns sequences that bring the engine
 * to the saved ones.
 */
#include "terminal/character_sets.h"

void CharacterSets::designate(char intermediate, char final)
{
    if (intermediate == '(')
        m_now.g0 = final;
    else if (intermediate == ')')
        m_now.g1 = final;
    else
        return;
    // Other intermediates, such as '#', have returned above.
    m_designated = true;
}

QByteArray CharacterSets::restore()
{
    m_now = m_saved;
    m_designated = true;
    return QByteArray("\x1b(") + m_now.g0 + "\x1b)" + m_now.g1 + (m_now.shifted ? '\x0e' : '\x0f');
}
