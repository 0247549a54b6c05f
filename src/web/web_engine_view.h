#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

// One web view of the web engine, as the browser and the web sheet use it.
// The engine lives in a module of its own that is loaded only when the first
// view is made (see WebEngine), so this interface holds nothing of the engine:
// plain values in, callbacks out, every one on the interface thread.
class WebEngineView {
public:
    // Where a view keeps cookies and site data: in the app's one store that
    // outlives the process, or in a store of its own that ends with the view.
    enum class Store { shared, own };
    // What started a navigation: the user clicking a link, or anything else
    // (a typed load, a redirect, a script, a form).
    enum class Trigger { click, other };
    enum class Frame { main, inner };

    struct Navigation {
        QUrl url;
        Trigger trigger = Trigger::other;
        Frame frame = Frame::main;
    };

    enum class Verdict { allow, cancel };

    struct State {
        QUrl url;
        QString title;
        bool canGoBack = false;
        bool canGoForward = false;
        bool isLoading = false;

        friend bool operator==(const State&, const State&) = default;
    };

    // Why a load failed, as the engine numbers it: a status code for an
    // answer the server gave, else the engine's own (negative) error code.
    struct Failure {
        enum class Kind { status, certificate, network };
        Kind kind = Kind::network;
        int code = 0;
    };

    struct Hooks {
        // Asked before every navigation of any frame, the first load too. A
        // page's request for a new window never opens one: its address loads
        // in this view as a main-frame navigation and is asked about here.
        std::function<Verdict(const Navigation&)> decide;
        // Any field of state() may have changed.
        std::function<void()> changed;
        // A navigation of the main frame started.
        std::function<void()> started;
        // A load failed, for another reason than being cancelled.
        std::function<void(const Failure& failure)> failed;
    };

    virtual ~WebEngineView() = default;

    // The view to place in a layout; it lives as long as this object.
    virtual QWidget* widget() = 0;
    virtual State state() const = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
};

// The module's entry points, looked up by these names.
using MakeWebEngineView = WebEngineView* (*)(WebEngineView::Store store, WebEngineView::Hooks hooks);
inline constexpr auto makeWebEngineViewSymbol = "tavrinMakeWebEngineView";
// Removes the cookies of the hosts and of their subdomains from the shared
// store, then calls `done`.
using ForgetWebSites = void (*)(const QStringList& hosts, std::function<void()> done);
inline constexpr auto forgetWebSitesSymbol = "tavrinForgetWebSites";
