// The Help menu's two windows in the real executable: the key guide opens and
// closes on the close key, and a bug report typed into its window reaches a
// stand-in of the account's web API that the settings name.

#include "real_window.h"

#include "bench/bug_report.h"
#include "bench/bug_report_view.h"
#include "bench/single_window.h"
#include "platform/defaults_keys.h"
#include "support/contact_stand_in.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Where the report window's fields sit in a window of `size`: a twin of it,
// built off screen from the same code and fonts, is measured.
struct ReportFields {
    QPoint name;
    QPoint email;
};

ReportFields measureReportFields(QSize size)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(u"settings.ini"_s));
    AppWide wide(defaults);
    ContactClient unused{QUrl(u"http://127.0.0.1:1/"_s), wide.transport()};
    BugReport report(wide, unused, QString(), [] { return QStringList{}; });
    auto* twin = new BugReportView(report);
    const std::unique_ptr<BugReportView> owned(twin);
    SingleWindow::prepare(*twin, u"Report a Bug"_s, size, wide);
    twin->resize(size);
    twin->show();
    QCoreApplication::processEvents();
    const auto centre = [twin](const char* name) {
        auto* field = twin->findChild<QLineEdit*>(QLatin1StringView(name));
        return field ? field->mapTo(twin, field->rect().center()) : QPoint();
    };
    return {centre("name"), centre("email")};
}

TEST_F(RealWindow, HelpOpensTheKeyGuideAndSendsABugReport)
{
    ContactStandIn contact;
    QSettings(settingsPath(), QSettings::IniFormat)
        .setValue(DefaultsKeys::accountSiteURL.toString(), contact.baseAddress().toString());
    ASSERT_NO_FATAL_FAILURE(launch());
    TwinWindow twin;
    const QPoint help = twin.menuTitle(u"Help"_s);
    ASSERT_FALSE(help.isNull()) << "the twin has no Help menu";

    // Opens the Help menu, chooses the item `steps` down with the keys and
    // gives the focus to the window it shows, titled `title`; empty when none shows.
    const auto openFromHelp = [&](int steps, const QString& title) {
        QString shown;
        click(help);
        QStringList keys{u"key"_s};
        for (int step = 0; step < steps; ++step)
            keys.append(u"Down"_s);
        keys.append(u"Return"_s);
        if (!xdotool(keys) || !waitUntil([&] { return !(shown = shownWindow(title)).isEmpty(); }))
            return QString();
        return xdotool({u"windowfocus"_s, shown}) ? shown : QString();
    };

    // Help ▸ Keys, the menu's first item.
    ASSERT_FALSE(openFromHelp(1, u"Keys"_s).isEmpty()) << "Help ▸ Keys showed no window";
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+w"_s}));
    EXPECT_TRUE(waitUntil([&] { return shownWindow(u"Keys"_s).isEmpty(); })) << "Ctrl+W left the key guide open";

    // Help ▸ Report a Bug…, past the separator.
    const QString report = openFromHelp(2, u"Report a Bug"_s);
    ASSERT_FALSE(report.isEmpty()) << "Help ▸ Report a Bug showed no window";
    // The description has the focus as the window opens.
    ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"5"_s, u"The week plan lost a task."_s}));

    const QSize size = windowSizeOf(report);
    ASSERT_TRUE(size.isValid()) << "the report window's size cannot be read";
    const ReportFields fields = measureReportFields(size);
    ASSERT_FALSE(fields.name.isNull());
    click(fields.name, report);
    ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"5"_s, u"Ada"_s}));
    click(fields.email, report);
    ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"5"_s, u"ada@example.org"_s}));
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+Return"_s}));

    ASSERT_TRUE(waitUntil([&] { return !contact.requests().isEmpty(); })) << "no report reached the stand-in";
    const ContactStandIn::Request& sent = contact.requests().constFirst();
    EXPECT_EQ(sent.path, "/api/contact");
    EXPECT_EQ(sent.json.value(u"name"_s).toString(), u"Ada"_s);
    EXPECT_EQ(sent.json.value(u"email"_s).toString(), u"ada@example.org"_s);
    EXPECT_TRUE(sent.json.value(u"message"_s).toString().startsWith(u"The week plan lost a task."_s))
        << sent.json.value(u"message"_s).toString().toStdString();
}

} // namespace
