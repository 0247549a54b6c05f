#pragma once

#include <QString>

// What work on branches and hand-overs may ask of the workspace that owns
// it: saving the tabs, and making another checkout the current one.
class CheckoutSwitch {
public:
    // Saves every dirty tab; at the first that fails, selects it (false).
    virtual bool saveDirtyTabs() = 0;
    // Makes `folder` the current checkout once the tabs saved (else false).
    virtual bool openCheckout(const QString& folder) = 0;

protected:
    ~CheckoutSwitch() = default;
};
