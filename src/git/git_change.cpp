/*
 * Maps one letter of a status code to a kind of change; conflicts and untracked paths have no
 * letter here and give nothing.
 */
#include "git/git_change.h"

std::optional<GitChange::Kind> GitChange::Kind::forLetter(QChar letter)
{
    switch (letter.unicode()) {
    case u'M':
        return Kind{Case::modified};
    case u'A':
        return Kind{Case::added};
    case u'D':
        return Kind{Case::deleted};
    case u'R':
        return Kind{Case::renamed};
    case u'C':
        return Kind{Case::copied};
    case u'T':
        return Kind{Case::typeChanged};
    default:
        return std::nullopt;
    }
}
