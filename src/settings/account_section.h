#pragma once

#include "forge/auth_controller.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class AppWide;
class ForgeAuth;
class QVBoxLayout;

// The sign-in of one forge by the device flow, as its controller moves
// through it: the explanation and Connect; the code to type with a button that
// copies it and opens the forge's page; the saving; the connected login with
// Disconnect and, for GitHub, the further logins beside the main one; or the
// problem with Try again. The flow and the tokens live in the controller; no
// token is ever shown here.
class AccountSection : public QWidget {
    Q_OBJECT
public:
    // Hands a verification page to the browser.
    using Opener = std::function<void(const QUrl&)>;

    // `onConnected` runs once for each sign-in that completes while the
    // section is shown.
    AccountSection(ForgeAuth& auth, Provider provider, AppWide& wide, std::function<void()> onConnected,
                   Opener open = {}, QWidget* parent = nullptr);

    AuthController& controller() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followPhase();
    void rebuild();
    QWidget* phaseBlock();
    QWidget* waitingBlock(const DeviceFlow::Verification& verification);
    QWidget* connectedBlock(const std::optional<QString>& login);
    void copyAndOpen(const DeviceFlow::Verification& verification);

    ForgeAuth& m_auth;
    Provider m_provider;
    AppWide& m_wide;
    std::function<void()> m_onConnected;
    Opener m_open;
    AuthController::Phase m_shownPhase;
    // Set when the page refused to open the forge's address.
    bool m_refusedOpen = false;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_block;
};
