#pragma once

#include "ui/modal_shell.h"
#include "web/web_engine.h"

#include <QUrl>

#include <functional>
#include <memory>

class AccentButton;
class OutsideLinks;
class QuietButton;
class StyledLabel;
class WebPage;

// The in-app browser, a modal sheet: one page over a bench window, under the
// back, forward and reload buttons, the page's title and address; a failed load
// covers the page with the reason and a way to try again. A signed-in page sent
// to another site is replaced by a fresh page of its own store, so the sign-in
// never travels with it. Done, Escape and the backdrop close the sheet; Open in
// Browser hands the address to the desktop's opener and closes the sheet once a
// browser took it, or, when none did, says so and offers to copy the address. Where the
// engine may not start, the sheet says why and offers Open in Browser where Try
// again would be.
class WebModal : public ModalShell {
    Q_OBJECT
public:
    // The sheet's room around the card, each side, before the text scale.
    static constexpr double sideRoom = 48;
    static constexpr double narrowest = 480;
    // What the frame's margins, title row, toolbar and footer take of the
    // height, before the text scale, and the lowest the page may be.
    static constexpr double chromeHeight = 260;
    static constexpr double lowestPage = 240;

    WebModal(const QUrl& url, OutsideLinks& outside, std::function<void()> close,
                 WebEngine::RootCheck runsAsRoot, QWidget* parent = nullptr);
    ~WebModal() override;

    WebPage* page() const { return m_page.get(); }
    // The card's width and the page's height for the room the sheet has.
    static double cardWidthFor(double available, double scale);
    static double pageHeightFor(double available, double scale);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeToolbar();
    QWidget* makeFailurePanel();
    void makePage(const QUrl& url);
    void follow();
    void fit();
    void openInBrowser();

    OutsideLinks& m_outside;
    std::function<void()> m_close;
    WebEngine::RootCheck m_runsAsRoot;
    std::unique_ptr<WebPage> m_page;
    QWidget* m_back = nullptr;
    QWidget* m_forward = nullptr;
    StyledLabel* m_title = nullptr;
    StyledLabel* m_address = nullptr;
    QWidget* m_area = nullptr;
    QWidget* m_failure = nullptr;
    StyledLabel* m_problem = nullptr;
    AccentButton* m_again = nullptr;
    StyledLabel* m_loading = nullptr;
    // Shown once no browser could be started: why, and the way to the address.
    StyledLabel* m_noBrowser = nullptr;
    QuietButton* m_copy = nullptr;
    // While the desktop's opener has yet to answer.
    bool m_asking = false;
};
