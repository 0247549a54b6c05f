#pragma once

#include <QObject>

#include <array>

class Defaults;

// The code section's layout choices, kept in the settings: read once when
// made, then written on every assignment, while observers hear only of
// changes. No limits are put on the sizes.
class CodeLayout : public QObject {
    Q_OBJECT

public:
    enum class Flag { showsAll, wraps, showsBrowser, showsClaude, showsTerminal, sharesActiveFile };
    enum class Size { browserWidth, claudeWidth, terminalHeight };

    explicit CodeLayout(Defaults& defaults, QObject* parent = nullptr);

    bool flag(Flag flag) const { return m_flags[std::size_t(flag)]; }
    void setPersistedFlag(bool value, Flag flag);
    double size(Size size) const { return m_sizes[std::size_t(size)]; }
    void setSize(double value, Size size);

Q_SIGNALS:
    void changed();

private:
    Defaults& m_defaults;
    std::array<bool, 6> m_flags{};
    std::array<double, 3> m_sizes{};
};
