#include "web/web_engine_view.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

// The store of the pages that keep their sign-ins, one for the process, with
// the cookies it holds as the engine reports them: the engine removes a
// cookie only when named whole, so a site's cookies are found here.
class SharedStore : public QObject {
public:
    static SharedStore& instance()
    {
        static QPointer<SharedStore> store;
        if (!store)
            store = new SharedStore;
        return *store;
    }

    QWebEngineProfile* profileForPage()
    {
        m_pageMade = true;
        return m_profile;
    }

    void forget(const QStringList& hosts, std::function<void()> done)
    {
        // Until a page of the store exists, what the engine reports is what
        // it read from disk: those cookies of the hosts go as they come.
        if (!m_pageMade)
            m_forgetOnLoad.append(hosts);
        QList<QNetworkCookie> going;
        for (const QNetworkCookie& cookie : std::as_const(m_cookies))
            if (belongs(cookie, hosts))
                going.append(cookie);
        if (going.isEmpty())
            return done();
        m_waits.append({going, std::move(done)});
        for (const QNetworkCookie& cookie : going)
            m_profile->cookieStore()->deleteCookie(cookie);
    }

private:
    struct Wait {
        QList<QNetworkCookie> going;
        std::function<void()> done;
    };

    SharedStore() : QObject(qApp), m_profile(new QWebEngineProfile(QStringLiteral("tavrin"), this))
    {
        QWebEngineCookieStore* cookies = m_profile->cookieStore();
        connect(cookies, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& cookie) {
            if (!m_pageMade && belongs(cookie, m_forgetOnLoad))
                m_profile->cookieStore()->deleteCookie(cookie);
            else
                m_cookies.append(cookie);
        });
        connect(cookies, &QWebEngineCookieStore::cookieRemoved, this, &SharedStore::removed);
        cookies->loadAllCookies();
    }

    void removed(const QNetworkCookie& cookie)
    {
        m_cookies.removeIf([&](const QNetworkCookie& held) { return held.hasSameIdentifier(cookie); });
        for (qsizetype i = 0; i < m_waits.size();) {
            m_waits[i].going.removeIf([&](const QNetworkCookie& held) { return held.hasSameIdentifier(cookie); });
            if (!m_waits[i].going.isEmpty()) {
                ++i;
                continue;
            }
            const std::function<void()> done = std::move(m_waits[i].done);
            m_waits.removeAt(i);
            done();
        }
    }

    // A cookie of one of the hosts or of a subdomain of one.
    static bool belongs(const QNetworkCookie& cookie, const QStringList& hosts)
    {
        QString domain = cookie.domain().toLower();
        if (domain.startsWith(u'.'))
            domain.remove(0, 1);
        return std::ranges::any_of(hosts, [&](const QString& host) {
            return domain == host || domain.endsWith(u'.' + host);
        });
    }

    QWebEngineProfile* m_profile;
    QList<QNetworkCookie> m_cookies;
    QStringList m_forgetOnLoad;
    bool m_pageMade = false;
    QList<Wait> m_waits;
};

// A page asks its view's hooks before every navigation and loads the address
// of a new-window request itself.
class HookedPage : public QWebEnginePage {
public:
    HookedPage(QWebEngineProfile* profile, const WebEngineView::Hooks& hooks, QObject* parent)
        : QWebEnginePage(profile, parent), m_hooks(hooks)
    {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        const WebEngineView::Navigation navigation{
            .url = url,
            .trigger = type == NavigationTypeLinkClicked ? WebEngineView::Trigger::click
                                                         : WebEngineView::Trigger::other,
            .frame = isMainFrame ? WebEngineView::Frame::main : WebEngineView::Frame::inner};
        return !m_hooks.decide || m_hooks.decide(navigation) == WebEngineView::Verdict::allow;
    }

    // The engine names the new window's address only to the page it is given,
    // so a page that catches the first navigation, refuses it and hands it
    // back stands in for the window.
    QWebEnginePage* createWindow(WebWindowType) override;

private:
    const WebEngineView::Hooks& m_hooks;
};

class WindowCatcher : public QWebEnginePage {
public:
    WindowCatcher(QWebEngineProfile* profile, HookedPage* owner) : QWebEnginePage(profile, owner), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && m_owner) {
            m_owner->load(url);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<HookedPage> m_owner;
};

QWebEnginePage* HookedPage::createWindow(WebWindowType)
{
    return new WindowCatcher(profile(), this);
}

// The widget holds the page, its view and, for a page of its own store, the
// store, and lets them go in the order the engine needs: the page before its
// store.
class EngineWidget : public QWidget {
public:
    EngineWidget(WebEngineView::Store store, const WebEngineView::Hooks& hooks)
    {
        if (store == WebEngineView::Store::own)
            m_ownProfile = new QWebEngineProfile(this);
        m_view = new QWebEngineView(this);
        m_page = new HookedPage(m_ownProfile ? m_ownProfile.data() : SharedStore::instance().profileForPage(), hooks,
                                m_view);
        m_view->setPage(m_page);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        setFocusProxy(m_view);
    }

    ~EngineWidget() override
    {
        delete m_view;
        delete m_ownProfile;
    }

    QWebEngineView* view() const { return m_view; }

private:
    QPointer<QWebEngineProfile> m_ownProfile;
    QWebEngineView* m_view = nullptr;
    HookedPage* m_page = nullptr;
};

class EngineView : public WebEngineView {
public:
    // The engine's code for a load that was cancelled.
    static constexpr int abortedCode = -3;

    EngineView(Store store, Hooks hooks) : m_hooks(std::move(hooks)), m_widget(new EngineWidget(store, m_hooks))
    {
        QWebEngineView* view = m_widget->view();
        QWebEnginePage* page = view->page();
        const auto changed = [this] {
            if (m_hooks.changed)
                m_hooks.changed();
        };
        QObject::connect(page, &QWebEnginePage::urlChanged, m_widget, changed);
        QObject::connect(page, &QWebEnginePage::titleChanged, m_widget, changed);
        QObject::connect(page, &QWebEnginePage::loadingChanged, m_widget, [this](const QWebEngineLoadingInfo& info) {
            m_loading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && m_hooks.started)
                m_hooks.started();
            // A load the policy or the user cancelled is no failure.
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() != abortedCode &&
                m_hooks.failed)
                m_hooks.failed(reason(info));
            if (m_hooks.changed)
                m_hooks.changed();
        });
    }

    ~EngineView() override { delete m_widget; }

    QWidget* widget() override { return m_widget; }

    State state() const override
    {
        QWebEngineView* view = m_widget->view();
        return {.url = view->url(),
                .title = title(*view),
                .canGoBack = view->history()->canGoBack(),
                .canGoForward = view->history()->canGoForward(),
                .isLoading = m_loading};
    }

    void load(const QUrl& url) override { m_widget->view()->load(url); }
    void reload() override { m_widget->view()->reload(); }
    void stop() override { m_widget->view()->stop(); }
    void back() override { m_widget->view()->back(); }
    void forward() override { m_widget->view()->forward(); }

private:
    // The engine names a page without a title by its address.
    static QString title(const QWebEngineView& view)
    {
        const QString title = view.title();
        const QUrl url = view.url();
        if (title == url.toString() || QStringLiteral("//") + title == url.toString(QUrl::RemoveScheme))
            return QString();
        return title;
    }

    static Failure reason(const QWebEngineLoadingInfo& info)
    {
        switch (info.errorDomain()) {
        case QWebEngineLoadingInfo::HttpStatusCodeDomain:
            return {.kind = Failure::Kind::status, .code = info.errorCode()};
        case QWebEngineLoadingInfo::CertificateErrorDomain:
            return {.kind = Failure::Kind::certificate, .code = info.errorCode()};
        default:
            return {.kind = Failure::Kind::network, .code = info.errorCode()};
        }
    }

    Hooks m_hooks;
    QPointer<EngineWidget> m_widget;
    bool m_loading = false;
};

} // namespace

extern "C" Q_DECL_EXPORT void tavrinForgetWebSites(const QStringList& hosts, std::function<void()> done)
{
    SharedStore::instance().forget(hosts, std::move(done));
}

extern "C" Q_DECL_EXPORT WebEngineView* tavrinMakeWebEngineView(WebEngineView::Store store, WebEngineView::Hooks hooks)
{
    return new EngineView(store, std::move(hooks));
}
