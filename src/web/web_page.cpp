/*
 * Ties one engine view to the link policy, a time limit and the state the browser draws. The
 * engine calls in through the hooks: decide() turns the policy's step into a verdict, follow()
 * takes over the view's state, and setProblem() records or clears a failure. The last two emit
 * changed() only on a real difference, and the owner reads the page anew on that signal.
 */
#include "web/web_page.h"

#include "web/load_failure_text.h"
#include "web/outside_links.h"
#include "web/web_engine.h"

#include <QWidget>

// The sign-in is settled by the first address and not changed later, so the store and the policy's
// answers agree for the page's whole life.
WebPage::WebPage(const QUrl& url, OutsideLinks& outside, const WebEngine::RootCheck& runsAsRoot,
                 std::chrono::milliseconds limit, QObject* parent)
    : QObject(parent), m_outside(outside),
      m_signIn(LinkPolicy::isSignedInSite(url) ? LinkPolicy::SignIn::kept : LinkPolicy::SignIn::none), m_url(url)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(limit);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        if (!m_view || !m_state.isLoading)
            return;
        m_view->stop();
        // The failed hook leaves out cancelled loads, so the reason for this stop is set here. The
        // limit is cut to whole seconds: 1500 ms reads as 1.
        setProblem(QStringLiteral("The site did not answer within %1 seconds.")
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(m_limit.intervalAsDuration()).count()));
    });
    WebEngineView::Hooks hooks{
        .decide = [this](const WebEngineView::Navigation& navigation) { return decide(navigation); },
        .changed = [this] { follow(); },
        .started =
            [this] {
                setProblem(std::nullopt);
                // Starting a running timer restarts it, so a new navigation gets the full limit.
                m_limit.start();
            },
        .failed = [this](const WebEngineView::Failure& failure) { setProblem(LoadFailureText::of(failure)); }};
    const auto store = m_signIn == LinkPolicy::SignIn::kept ? WebEngineView::Store::shared : WebEngineView::Store::own;
    auto made = WebEngine::make(runsAsRoot, store, std::move(hooks));
    if (!made) {
        // Set without changed(), as nobody can be connected during construction.
        m_problem = made.error();
        return;
    }
    m_view = std::move(*made);
    m_view->load(url);
}

WebPage::~WebPage() = default;

QWidget* WebPage::view() const
{
    return m_view ? m_view->widget() : nullptr;
}

void WebPage::retry()
{
    if (!m_view)
        return;
    setProblem(std::nullopt);
    // After a first load that never gave the view an address, reload() would have nothing to
    // repeat, so the kept address is loaded.
    if (m_view->state().url.isEmpty() && !m_url.isEmpty())
        m_view->load(m_url);
    else
        m_view->reload();
}

void WebPage::back()
{
    if (m_view)
        m_view->back();
}

void WebPage::forward()
{
    if (m_view)
        m_view->forward();
}

WebEngineView::Verdict WebPage::decide(const WebEngineView::Navigation& navigation)
{
    switch (LinkPolicy::step(navigation, m_signIn)) {
    case LinkPolicy::Step::allow:
        return WebEngineView::Verdict::allow;
    case LinkPolicy::Step::cancel:
        return WebEngineView::Verdict::cancel;
    case LinkPolicy::Step::leave:
        // With no leave callback set, the navigation goes on in this view.
        if (!m_leave)
            return WebEngineView::Verdict::allow;
        // The owner drops this page for a fresh one, which must not happen
        // while the engine is still asking.
        QMetaObject::invokeMethod(
            this, [this, url = navigation.url] { m_leave(url); }, Qt::QueuedConnection);
        return WebEngineView::Verdict::cancel;
    case LinkPolicy::Step::outside:
        // The question is modal: it waits until the engine has its answer.
        QMetaObject::invokeMethod(
            this, [this, url = navigation.url] { m_outside.openFromPage(url); }, Qt::QueuedConnection);
        return WebEngineView::Verdict::cancel;
    }
    return WebEngineView::Verdict::cancel;
}

void WebPage::follow()
{
    WebEngineView::State next = m_view->state();
    // An empty address never replaces the kept one, which retry() and the browser's outside button
    // still need after a failed load.
    if (!next.url.isEmpty())
        m_url = next.url;
    if (!next.isLoading)
        m_limit.stop();
    // Compared before the move, which overwrites the old state.
    const bool differs = next != m_state;
    m_state = std::move(next);
    if (differs)
        Q_EMIT changed();
}

void WebPage::setProblem(std::optional<QString> problem)
{
    if (problem == m_problem)
        return;
    m_problem = std::move(problem);
    Q_EMIT changed();
}

#include "moc_web_page.cpp"
