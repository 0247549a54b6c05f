#pragma once

#include "screenkit/address_opener.h"
#include "ui/modal_shell.h"
#include "web/web_engine.h"

#include <QUrl>

#include <functional>
#include <memory>

class WebEngineView;

// The web sheet: a modal sheet that shows one page of another site, such as a
// forge's page for installing the app, until its caller's test accepts an
// address the page reaches: that navigation is refused, never shown, and the
// sheet's job is done. Its store is its own and ends with it: nothing a page
// sets survives the sheet, and no sign-in is shared with the in-app browser. A
// page that fails to load shows what the engine shows; Done leaves. Where the
// engine may not start, the sheet says why and offers the page in the desktop's
// browser.
class TavrinWebSheet : public ModalShell {
    Q_OBJECT
public:
    using IsDone = std::function<bool(const QUrl&)>;

    static constexpr double sheetWidth = 760;
    static constexpr double sheetHeight = 700;

    // `onFinish` closes the sheet: after Done, Escape, the backdrop, or an
    // address that `isDone` accepts; it runs once. `toDesktop` opens the
    // start address in the desktop's browser when no page can show here, as
    // while `runsAsRoot` says the engine may not start.
    TavrinWebSheet(const QString& title, const QUrl& start, IsDone isDone, std::function<void()> onFinish,
             AddressOpener::Launch toDesktop, const WebEngine::RootCheck& runsAsRoot, QWidget* parent = nullptr);
    ~TavrinWebSheet() override;

    // The page's view; none when the engine could not be loaded.
    QWidget* view() const;

private:
    void finish();

    IsDone m_isDone;
    std::function<void()> m_onFinish;
    bool m_finished = false;
    std::unique_ptr<WebEngineView> m_view;
};
