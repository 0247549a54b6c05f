#pragma once

#include <QCheckBox>

// A settings checkbox: its label in the body face and the secondary ink,
// both following the window's look and text scale.
class SettingsCheck : public QCheckBox {
    Q_OBJECT
public:
    explicit SettingsCheck(const QString& text, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void applyLook();
};
