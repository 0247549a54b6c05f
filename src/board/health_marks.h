#pragma once

#include "board/account_mark.h"
#include "ui/kit_widget.h"

#include <functional>

class AppWide;
class KitButton;

// The marks at the right of the board's footer, each shown only while its
// condition holds: a warning in the danger colour while the last save failed,
// then the hosted account's key while signing in waits for the authenticator
// code (a click opens the settings), or its cloud while signed in, amber while
// the sync is failing.
class HealthMarks : public KitWidget {
    Q_OBJECT
public:
    explicit HealthMarks(AppWide& wide, QWidget* parent = nullptr);

    // Where the key leads: the settings, on the account's page.
    void setOpenSettings(std::function<void()> openSettings) { m_openSettings = std::move(openSettings); }

    bool showsStoreMark() const;
    // The store mark's tooltip; empty while it is not shown.
    QString storeTooltip() const;
    const AccountMark& accountMark() const { return m_account; }

    QWidget* storeMark() const { return m_storeMark; }
    KitButton* codeMark() const { return m_codeMark; }
    QWidget* syncMark() const { return m_syncMark; }

private:
    void follow();

    AppWide& m_wide;
    std::function<void()> m_openSettings;
    AccountMark m_account;
    QWidget* m_storeMark;
    KitButton* m_codeMark;
    QWidget* m_syncMark;
};
