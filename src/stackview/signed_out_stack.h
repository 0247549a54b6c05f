#pragma once

#include "ui/kit_widget.h"

#include <functional>

class OutlineButton;
class StyledLabel;
class SupabaseAuth;

// What an empty stack screen shows while the account is not signed in: why
// it is empty, and a button, labelled "Sign in" or "Enter your code", that
// opens the settings, where the user signs in or enters the authenticator code. It follows the session's phase as it moves.
class SignedOutStack : public KitWidget {
    Q_OBJECT
public:
    SignedOutStack(SupabaseAuth& account, std::function<void()> openSettings, QWidget* parent = nullptr);

    StyledLabel* title() const { return m_title; }
    StyledLabel* message() const { return m_message; }
    OutlineButton* key() const { return m_key; }

private:
    void showPhase();

    SupabaseAuth& m_account;
    StyledLabel* m_title;
    StyledLabel* m_message;
    OutlineButton* m_key;
};
