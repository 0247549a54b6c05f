#pragma once

#include <QWidget>

#include <optional>

class AppWide;
class QCheckBox;
class StyledLabel;

// Whether the bench opens at login with only the tray clock, and whether the
// clock is in the tray. The first is the desktop's autostart entry, read
// again after every change; the second the app-wide setting.
class ClockSection : public QWidget {
    Q_OBJECT
public:
    // `executable` is what the autostart entry starts.
    ClockSection(AppWide& wide, QString executable, QWidget* parent = nullptr);

    QCheckBox& opensAtLogin() const { return *m_atLogin; }
    QCheckBox& showsClock() const { return *m_clock; }
    StyledLabel& problem() const { return *m_problem; }

private:
    void setOpensAtLogin(bool on);

    AppWide& m_wide;
    QString m_executable;
    QCheckBox* m_atLogin;
    QCheckBox* m_clock;
    StyledLabel* m_problem;
};
