#pragma once

#include <QString>

// What the parts that move between checkouts may ask of the workspace that
// owns them: saving the tabs, and making another checkout the current one or
// none.
class CheckoutSwitch {
public:
    // Saves every dirty tab; at the first that fails, selects it (false).
    virtual bool saveDirtyTabs() = 0;
    // Makes `folder` the current checkout once the tabs saved (else false).
    virtual bool openCheckout(const QString& folder) = 0;
    // Takes down the current checkout: its tabs, unsaved ones too, its scan
    // and its language servers.
    virtual void closeCheckout() = 0;

protected:
    ~CheckoutSwitch() = default;
};
