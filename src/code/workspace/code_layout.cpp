/*
 * Keeps layout flags and sizes in memory beside their stored values. Two tables, indexed by the
 * enums, give each choice its settings key and default; the constructor fills the members from
 * them, and the setters write to the settings first and then signal a real change.
 */
#include "code/workspace/code_layout.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

namespace {

// `absent` is the value taken when the settings hold none. The tables must match the enums in
// order and the member arrays in length: Flag::showsBrowser is 2, so it reads flagKeys[2].
struct FlagKey {
    QStringView key;
    bool absent;
};

// In the order of CodeLayout::Flag.
constexpr std::array<FlagKey, 6> flagKeys{{
    {DefaultsKeys::codeShowsAll, DefaultsKeys::codeShowsAllAbsent},
    {DefaultsKeys::codeWraps, DefaultsKeys::codeWrapsAbsent},
    {DefaultsKeys::codeShowsBrowser, DefaultsKeys::codeShowsBrowserAbsent},
    {DefaultsKeys::codeShowsClaude, DefaultsKeys::codeShowsClaudeAbsent},
    {DefaultsKeys::codeShowsTerminal, DefaultsKeys::codeShowsTerminalAbsent},
    {DefaultsKeys::codeSharesActiveFile, DefaultsKeys::codeSharesActiveFileAbsent},
}};

struct SizeKey {
    QStringView key;
    double absent;
};

// In the order of CodeLayout::Size.
constexpr std::array<SizeKey, 3> sizeKeys{{
    {DefaultsKeys::codeBrowserWidth, DefaultsKeys::codeBrowserWidthAbsent},
    {DefaultsKeys::codeClaudeWidth, DefaultsKeys::codeClaudeWidthAbsent},
    {DefaultsKeys::codeTerminalHeight, DefaultsKeys::codeTerminalHeightAbsent},
}};

} // namespace

CodeLayout::CodeLayout(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    for (std::size_t index = 0; index < flagKeys.size(); ++index)
        m_flags[index] = m_defaults.boolValue(flagKeys[index].key).value_or(flagKeys[index].absent);
    for (std::size_t index = 0; index < sizeKeys.size(); ++index)
        m_sizes[index] = m_defaults.doubleValue(sizeKeys[index].key).value_or(sizeKeys[index].absent);
}

void CodeLayout::setPersistedFlag(bool value, Flag flag)
{
    const auto index = std::size_t(flag);
    // Stored before the comparison, since an equal value in memory may be only the default, with
    // nothing stored yet.
    m_defaults.setBool(flagKeys[index].key, value);
    if (m_flags[index] == value)
        return;
    m_flags[index] = value;
    Q_EMIT changed();
}

void CodeLayout::setSize(double value, Size size)
{
    const auto index = std::size_t(size);
    m_defaults.setDouble(sizeKeys[index].key, value);
    if (m_sizes[index] == value)
        return;
    m_sizes[index] = value;
    Q_EMIT changed();
}

#include "moc_code_layout.cpp"
