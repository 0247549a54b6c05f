#pragma once

#include "web/link_policy.h"
#include "web/web_engine.h"
#include "web/web_engine_view.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class OutsideLinks;

// One page of the in-app browser: a web view of the engine and what the
// browser draws of it, under the link policy. A page made for a signed-in
// site keeps the app's shared store; any other page has a store of its own.
class WebPage : public QObject {
    Q_OBJECT
public:
    // A load the server never finishes is stopped after this long, and says
    // so.
    static constexpr std::chrono::seconds loadLimit{60};

    // No view is made while `runsAsRoot` says the engine may not start.
    WebPage(const QUrl& url, OutsideLinks& outside, const WebEngine::RootCheck& runsAsRoot,
            std::chrono::milliseconds limit = loadLimit, QObject* parent = nullptr);
    ~WebPage() override;

    // The page's web view; none when the engine could not be loaded, and then
    // problem() says why.
    QWidget* view() const;
    LinkPolicy::SignIn signIn() const { return m_signIn; }

    // Called, after the navigation was refused, when a signed-in page is sent
    // to an outside web address.
    void setLeave(std::function<void(const QUrl&)> leave) { m_leave = std::move(leave); }

    // The last address the view reported, else the one the page was made for.
    QUrl url() const { return m_url; }
    QString title() const { return m_state.title; }
    bool canGoBack() const { return m_state.canGoBack; }
    bool canGoForward() const { return m_state.canGoForward; }
    bool isLoading() const { return m_state.isLoading; }
    // Why the last load failed; none while the page is fine.
    std::optional<QString> problem() const { return m_problem; }

    // Loads the page again: its first address when nothing was ever shown.
    void retry();
    void back();
    void forward();

Q_SIGNALS:
    void changed();

private:
    WebEngineView::Verdict decide(const WebEngineView::Navigation& navigation);
    void follow();
    void setProblem(std::optional<QString> problem);

    OutsideLinks& m_outside;
    LinkPolicy::SignIn m_signIn;
    std::function<void(const QUrl&)> m_leave;
    QUrl m_url;
    WebEngineView::State m_state;
    std::optional<QString> m_problem;
    QTimer m_limit;
    std::unique_ptr<WebEngineView> m_view;
};
