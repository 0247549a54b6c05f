#pragma once

#include "stack/package_snapshot.h"
#include "stackview/account_environment.h"
#include "ui/kit_button.h"

#include <QDateTime>

#include <functional>
#include <optional>

class KitButton;
class StyledLabel;

// One watched package on the dashboard: a tile tinted by how far the package
// is behind, with its verdict, registry, versions, summary and the day it was
// last checked. A click opens the package. In removal mode a button over the
// corner stops watching it after a second press, and a removal that fails
// says why on the tile.
class PackageTile : public KitButton {
    Q_OBJECT
public:
    enum class Editing { no, yes };

    PackageTile(PackageSnapshot package, Editing editing, AccountEnvironment environment, QDateTime now,
                std::function<void()> onOpen, std::function<void()> onRemoved, QWidget* parent = nullptr);

    const PackageSnapshot& package() const { return m_package; }
    KitButton* removeButton() const { return m_remove; }
    bool confirming() const { return m_confirming; }
    bool working() const { return m_working; }
    const std::optional<QString>& failure() const { return m_failure; }

    // The press of the remove button: the first asks, the second removes.
    void removePressed();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRemoveState();

    PackageSnapshot m_package;
    Editing m_editing;
    AccountEnvironment m_environment;
    std::function<void()> m_onOpen;
    std::function<void()> m_onRemoved;
    KitButton* m_remove = nullptr;
    StyledLabel* m_failureLine = nullptr;
    bool m_confirming = false;
    bool m_working = false;
    std::optional<QString> m_failure;
};
