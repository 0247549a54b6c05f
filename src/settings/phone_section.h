#pragma once

#include <QWidget>

class Defaults;
class QCheckBox;
class StyledLabel;
class SupabaseAuth;

namespace MacLink {
class RelayDevices;
}

// The phone link's place in the Account page: whether paired phones may
// reach this computer, keep it awake and open the dev servers it starts over
// the local network, what that means, and the devices allowed here, each with
// its Remove. The relay reads the settings from the defaults; the section
// only stores them. The controls follow the
// account's sign-in and the device list as they change.
class PhoneSection : public QWidget {
    Q_OBJECT
public:
    // `account` may be none: the app has no hosted account, so nobody is
    // signed in.
    PhoneSection(Defaults& defaults, SupabaseAuth* account, MacLink::RelayDevices& devices, QWidget* parent = nullptr);

    QCheckBox& relayCheck() const { return *m_relay; }
    QCheckBox& keepAwakeCheck() const { return *m_keepAwake; }
    QCheckBox& onNetworkCheck() const { return *m_onNetwork; }
    StyledLabel& explanation() const { return *m_explanation; }
    // The heading and rows of the allowed devices; hidden when there are none.
    QWidget& allowedGroup() const { return *m_allowed; }

private:
    // A box and the setting it stores.
    struct Box {
        QCheckBox* check;
        QStringView key;
        bool absent;
    };
    QList<Box> boxes() const;
    bool signedIn() const;
    void refresh();
    void fillDevices();

    Defaults& m_defaults;
    SupabaseAuth* m_account;
    MacLink::RelayDevices& m_devices;
    QCheckBox* m_relay;
    QCheckBox* m_keepAwake;
    QCheckBox* m_onNetwork;
    StyledLabel* m_explanation;
    // Why the relay stays off when the keychain would not give up the paired
    // devices; hidden otherwise.
    StyledLabel* m_vaultProblem;
    QWidget* m_allowed;
};
