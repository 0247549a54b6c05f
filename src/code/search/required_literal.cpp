#include "code/search/required_literal.h"

#include <optional>

namespace {

// Escapes of one letter that stand for a class, an anchor or a control
// character and take nothing after them.
constexpr QStringView plainEscapes = u"bBdDsSwWAzZGhHvVRXnrtfea";

class Reading {
public:
    explicit Reading(QStringView regex) : m_regex(regex) {}

    std::optional<QString> longestRun()
    {
        while (m_at < m_regex.size()) {
            if (!step())
                return std::nullopt;
        }
        endRun();
        return m_best;
    }

private:
    bool atEnd() const { return m_at >= m_regex.size(); }
    QChar next() const { return m_regex[m_at]; }

    void endRun()
    {
        if (m_run.size() > m_best.size())
            m_best = m_run;
        m_run.clear();
        m_lastStart = -1;
    }

    void addToRun(QStringView unit)
    {
        m_lastStart = m_run.size();
        m_run += unit;
    }

    // Reads one atom and what quantifies it; false where the pattern is
    // beyond this reading.
    bool step()
    {
        const QChar character = next();
        ++m_at;
        if (character == u'\\')
            return escape();
        if (character == u'(')
            return group();
        if (character == u'[') {
            endRun();
            return skipPast(u'[', u']') && quantifier();
        }
        if (character == u'|' || character == u')' || character == u']' || character == u'}')
            return false;
        if (character == u'.' || character == u'^' || character == u'$') {
            endRun();
            return quantifier();
        }
        if (character == u'*' || character == u'+' || character == u'?' || character == u'{')
            return false;
        if (character.isHighSurrogate() && !atEnd() && next().isLowSurrogate()) {
            addToRun(m_regex.sliced(m_at - 1, 2));
            ++m_at;
        } else {
            addToRun(m_regex.sliced(m_at - 1, 1));
        }
        return quantifier();
    }

    bool escape()
    {
        if (atEnd())
            return false;
        const QChar escaped = next();
        ++m_at;
        // A backslash before any other ASCII character makes it literal.
        if (escaped.unicode() < 0x80 && !escaped.isLetterOrNumber()) {
            addToRun(m_regex.sliced(m_at - 1, 1));
            return quantifier();
        }
        if (!plainEscapes.contains(escaped))
            return false;
        endRun();
        return quantifier();
    }

    // A group adds nothing sure: it may be optional, a look-around or hold
    // an alternation. Inline flags may change case or spacing for the rest.
    bool group()
    {
        endRun();
        if (!atEnd() && next() == u'?' && m_at + 1 < m_regex.size() &&
            QStringView(u"imswx-").contains(m_regex[m_at + 1]))
            return false;
        return skipPast(u'(', u')') && quantifier();
    }

    // From just after an opening bracket to just after the one that closes
    // it, through nested ones and, within a group, through classes.
    bool skipPast(QChar open, QChar close)
    {
        for (int depth = 1; depth > 0;) {
            if (atEnd())
                return false;
            const QChar character = next();
            ++m_at;
            if (character == u'\\') {
                if (atEnd() || next() == u'Q')
                    return false;
                ++m_at;
            } else if (character == u'[' && open == u'(') {
                if (!skipPast(u'[', u']'))
                    return false;
            } else if (character == open) {
                ++depth;
            } else if (character == close) {
                --depth;
            }
        }
        return true;
    }

    // What follows an atom: a quantifier that allows none of it takes the
    // last character back out of the run; any quantifier ends the run.
    bool quantifier()
    {
        if (atEnd())
            return true;
        const QChar character = next();
        if (character != u'*' && character != u'+' && character != u'?' && character != u'{')
            return true;
        ++m_at;
        if (character == u'{') {
            const qsizetype close = m_regex.indexOf(u'}', m_at);
            if (close < 0)
                return false;
            m_at = close + 1;
        }
        if (character != u'+' && m_lastStart >= 0)
            m_run.truncate(m_lastStart);
        endRun();
        if (!atEnd() && (next() == u'?' || next() == u'+'))
            ++m_at;
        return true;
    }

    QStringView m_regex;
    qsizetype m_at = 0;
    QString m_run;
    // Where the run's last character starts; -1 after anything else.
    qsizetype m_lastStart = -1;
    QString m_best;
};

} // namespace

QString requiredLiteral(QStringView regex)
{
    return Reading(regex).longestRun().value_or(QString());
}
