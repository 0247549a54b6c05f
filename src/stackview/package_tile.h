#pragma once

#include "stack/package_snapshot.h"
#include "stackview/account_environment.h"
#include "ui/kit_button.h"

#include <functional>
#include <memory>
#include <optional>

class ConfirmBadge;

// The tile of one watched package on the dashboard, washed in the colour of
// its jump: verdict, registry, name, installed and latest versions, summary
// and when it was last checked. A click opens it. In removal mode a corner
// button stops watching the package on its second press; a failed removal
// says why on the tile. The tile draws its content itself rather than from a
// widget per text: a step of the dashboard's filter makes dozens of tiles at
// once, and each child widget costs more to make and paint than its text.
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
    // None until the tile first shows its removal control.
    ConfirmBadge* removeButton() const { return m_remove; }
    void pressRemove();

    // The wash, border and version colours of a jump.
    static QColor washOf(std::optional<PackageBump> bump);
    static QColor hueOf(std::optional<PackageBump> bump);
    // A version the user chose to skip is drawn struck through.
    enum class VersionMark { plain, skipped };

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Face;
    // Where everything sits at a width, in the look the tile has now.
    const Face& face(int width) const;
    void showFailure(std::optional<QString> failure);

    PackageSnapshot m_package;
    AccountEnvironment m_environment;
    std::function<void()> m_onRemoved;
    ConfirmBadge* m_remove = nullptr;
    bool m_editing = false;
    bool m_confirming = false;
    bool m_working = false;
    std::optional<QString> m_failure;
    // The last face measured: the grid asks for the same width many times a
    // pass, and each measure breaks the name and the summary into lines.
    mutable std::shared_ptr<const Face> m_face;
};
