#include "app/app_state.h"
#include "app/app_wide.h"
#include "platform/defaults.h"
#include "screenkit/link_routing.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every screen of a window opens its links through the window's one routing:
// web addresses in the window's browser at once, other links only after the
// question, and nothing that names this computer or runs a script.
TEST(LinkRouting, WebLinksOpenInTheWindowsBrowserAndOthersOnlyAfterTheQuestion)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(u"settings.ini"_s));
    AppWide wide(defaults);
    AppState state(wide, std::nullopt, std::nullopt);
    QList<QUrl> asked;
    bool answer = false;
    const AddressOpener opener = LinkRouting::opener(state, [&](const QUrl& url) {
        asked.append(url);
        return answer;
    });

    struct Case {
        const char* url;
        bool inBrowser;
        bool asks;
    };
    for (const Case& row : {Case{"https://example.com/notes?x=1", true, false},
                            Case{"HTTPS://Example.com/upper", true, false},
                            Case{"http://example.com/", true, false},
                            Case{"mailto:someone@example.com", false, true},
                            Case{"tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF", false, true},
                            Case{"zoommtg://example.com/join", false, true},
                            Case{"file:///etc/passwd", false, false},
                            Case{"javascript:alert(1)", false, false},
                            Case{"/etc/passwd", false, false},
                            Case{"https:///no-host", false, false}}) {
        SCOPED_TRACE(row.url);
        const QUrl url(QString::fromLatin1(row.url));
        state.looks().setWebPage(std::nullopt);
        asked.clear();
        opener.open(url);
        EXPECT_EQ(state.looks().webPage(), row.inBrowser ? std::optional(url) : std::nullopt);
        EXPECT_EQ(asked, row.asks ? QList<QUrl>{url} : QList<QUrl>{});
    }
    EXPECT_EQ(state.place().openProjectID(), std::nullopt) << "a refused question opens nothing";

    // Said yes to, a tavrin link shows in this window what it names.
    answer = true;
    opener.open(QUrl(u"tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF"_s));
    EXPECT_EQ(state.place().openProjectID(), QUuid(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s));
    EXPECT_EQ(state.looks().webPage(), std::nullopt);
}

} // namespace
