#pragma once

#include "stack/package_snapshot.h"
#include "stackview/account_environment.h"
#include "ui/kit_button.h"

#include <functional>
#include <optional>

class ConfirmBadge;
class StyledLabel;

// The tile of one watched package on the dashboard, washed in the colour of
// its jump: verdict, registry, name, installed and latest versions, summary
// and when it was last checked. A click opens it. In removal mode a corner
// button stops watching the package on its second press; a failed removal
// says why on the tile.
class PackageTile : public KitButton {
    Q_OBJECT
public:
    enum class Editing { off, on };

    PackageTile(PackageSnapshot package, Editing editing, AccountEnvironment environment,
                std::function<void()> onRemoved, std::function<void()> onOpen, QWidget* parent = nullptr);

    const PackageSnapshot& package() const { return m_package; }
    // Whether the tile shows its removal control instead of opening.
    void setEditing(Editing editing);
    bool confirming() const { return m_confirming; }
    bool working() const { return m_working; }
    const std::optional<QString>& failure() const { return m_failure; }
    ConfirmBadge* removeButton() const { return m_remove; }
    void pressRemove();

    // The wash, border and version colours of a jump.
    static QColor washOf(std::optional<PackageBump> bump);
    static QColor hueOf(std::optional<PackageBump> bump);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:

    PackageSnapshot m_package;
    AccountEnvironment m_environment;
    std::function<void()> m_onRemoved;
    ConfirmBadge* m_remove = nullptr;
    StyledLabel* m_failureLine = nullptr;
    bool m_confirming = false;
    bool m_working = false;
    std::optional<QString> m_failure;
};
