#pragma once

#include "screenkit/address_opener.h"
#include "stackview/package_detail_state.h"
#include "ui/modal_shell.h"

#include <QTimer>

class OutlineButton;
class QVBoxLayout;
class TavrinAnalysis;

// The package detail over the dashboard: the installed and latest versions in
// the colour of the jump, the registry, the skip button, the summary, the
// release briefing of the jump, and every project on the package with its
// version, its verdict, what blocks it and its plan; projects can be added and
// taken off (a second click confirms), the package removed and its homepage
// opened. It closes itself once the package has left the caches.
class ExpandedPackage : public ModalShell {
    Q_OBJECT
public:
    ExpandedPackage(AccountEnvironment environment, ModelContext& caches, AddressOpener::Launch openLink,
                    QUuid packageID, std::function<void()> onDismiss, QWidget* parent = nullptr);

    PackageDetailState& state() { return m_state; }

private:
    void rebuild();
    QWidget* makeContent();
    QWidget* makeProjectRow(const PackageDetailState::ProjectRow& row, QWidget* parent);
    static QVBoxLayout* analysisLines(const TavrinAnalysis& analysis, const QString& packageName, QWidget* parent);
    void fillFooter();

    ModelContext& m_caches;
    AccountEnvironment m_environment;
    AddressOpener::Launch m_openLink;
    PackageDetailState m_state;
    OutlineButton* m_remove = nullptr;
    // Actions run from controls of the content, which is made again after
    // them: the new content comes once the click is over.
    QTimer m_rebuild;
    bool m_dismissed = false;
};
