#pragma once

#include "support/wait_until.h"
#include "web/outside_links.h"
#include "web/web_engine.h"
#include "web/web_page.h"

#include <QTest>
#include <QUrl>
#include <QWidget>

// A page of the in-app browser shown in a window of its own, with what it
// hands outside and to its owner written down. Pages under test fill their
// top half with one link and their bottom half with a link to "/after":
// clicking that second link after the first, and waiting for the page to
// arrive there, proves the engine has dealt with the first click.
class PageDriver {
public:
    explicit PageDriver(const QUrl& url, std::chrono::milliseconds limit = WebPage::loadLimit)
        : m_outside(AddressOpener([this](const QUrl& link) { launched.append(link); },
                                  [this](const QUrl& link) {
                                      asked.append(link);
                                      return true;
                                  })),
          m_page(url, m_outside, WebEngine::processRunsAsRoot, limit)
    {
        m_page.setLeave([this](const QUrl& elsewhere) { left.append(elsewhere); });
        if (QWidget* view = m_page.view()) {
            view->resize(400, 300);
            view->show();
        }
    }

    WebPage& page() { return m_page; }

    bool waitForPath(const QString& path)
    {
        return waitUntil([&] { return m_page.url().path() == path && !m_page.isLoading(); });
    }

    // A click as the user's own, in the top or the bottom half of the page.
    // The engine takes clicks only on what it has painted, so the click waits
    // for the half's colour.
    enum class Half { top, bottom };
    bool click(Half half)
    {
        QWidget* target = m_page.view();
        while (target->focusProxy())
            target = target->focusProxy();
        const QPoint at(target->width() / 2, half == Half::top ? target->height() / 4 : target->height() * 3 / 4);
        const QColor painted = half == Half::top ? topColour : bottomColour;
        if (!waitUntil([&] { return target->grab().toImage().pixelColor(at) == painted; }))
            return false;
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        return true;
    }

    static constexpr QColor topColour{0x33, 0x66, 0xcc};
    static constexpr QColor bottomColour{0x33, 0xcc, 0x66};

    QList<QUrl> asked;
    QList<QUrl> launched;
    QList<QUrl> left;

private:
    OutsideLinks m_outside;
    WebPage m_page;
};

// The two halves' links of a test page: the first opens `href` (in a new
// window when `target` says so).
inline QByteArray twoLinks(const QByteArray& href, const QByteArray& target = {})
{
    const QByteArray half = "style='display:block;position:fixed;left:0;width:100%;height:50%;";
    return "<a id=first href=\"" + href + "\"" + (target.isEmpty() ? QByteArray() : " target=" + target) + " " + half +
           "top:0;background:#3366cc'>first</a><a id=after href='/after' " + half +
           "top:50%;background:#33cc66'>after</a>";
}
