#include "terminal/key_requests.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace {

// The sequence's numbers; a missing one is `missing`.
QList<int> requestNumbers(QByteArrayView parameters, int missing)
{
    QList<int> numbers;
    for (const QByteArray& part : parameters.toByteArray().split(';')) {
        bool ok = false;
        const int number = part.toInt(&ok);
        numbers.append(ok ? number : missing);
    }
    return numbers;
}

// The stack of pushed flags is kept this deep, as the programs that push
// them also pop them; a stream that only pushes does not grow it.
constexpr std::size_t requestsDepth = 16;

} // namespace

void KeyRequests::escape(char final)
{
    if (final == '=')
        m_applicationKeypad = true;
    else if (final == '>')
        m_applicationKeypad = false;
    else if (final == 'c')
        reset();
}

void KeyRequests::sequence(QByteArrayView held, char final)
{
    const char leader = held.isEmpty() ? 0 : held[0];
    const bool marked = leader >= 0x3c && leader <= 0x3f;
    const QByteArrayView parameters = marked ? held.sliced(1) : held;
    if (leader == '?' && (final == 'h' || final == 'l') && parameters == "1") {
        m_applicationCursor = final == 'h';
        return;
    }
    if (final == 'm' && leader == '>') {
        const QList<int> numbers = requestNumbers(parameters, 0);
        // CSI > m and CSI > 4 m put the keys back as they were.
        if (parameters.isEmpty() || numbers[0] == 4)
            m_otherKeys = numbers.size() > 1 ? numbers[1] : 0;
        return;
    }
    if (final != 'u' || !marked)
        return;
    const QList<int> numbers = requestNumbers(parameters, leader == '<' ? 1 : 0);
    if (leader == '>') {
        if (m_flags.size() == requestsDepth)
            m_flags.erase(m_flags.begin());
        m_flags.push_back(numbers[0]);
    } else if (leader == '<') {
        m_flags.resize(m_flags.size() - std::min(m_flags.size(), std::size_t(std::max(numbers[0], 0))));
    } else if (leader == '=') {
        if (m_flags.empty())
            m_flags.push_back(0);
        m_flags.back() = numbers[0];
    }
}

void KeyRequests::reset()
{
    *this = KeyRequests{};
}
