#include "ui/font_faces.h"
#include "ui/gs_font_modifier.h"

#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collects what the "fonts" category logs while it lives.
class FontLog {
public:
    FontLog() { previous_ = qInstallMessageHandler(&FontLog::handle); }
    ~FontLog() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (QLatin1StringView(context.category) == QLatin1StringView("com.brindlecove.Tavrin.fonts"))
            lines().append(message);
    }
    QtMessageHandler previous_;
};

TEST(RegisterFonts, NoFontFilesLogsOneErrorAndGoesOn)
{
    FontLog log;
    FontLog::lines().clear();
    registerFontFiles({});
    ASSERT_EQ(FontLog::lines().size(), 1);
    EXPECT_EQ(FontLog::lines()[0], "No bundled font resources found — text will fall back to the system font");
}

TEST(RegisterFonts, AFileThatIsNoFontIsLoggedByNameAndSkipped)
{
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("Broken.ttf"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a font");
    file.close();
    const QStringList installed = FontFaces::installedFiles();

    FontLog log;
    FontLog::lines().clear();
    registerFontFiles(QStringList{broken} + installed);
    EXPECT_EQ(FontLog::lines(), QStringList{QStringLiteral("Could not register Broken.ttf")});
}

TEST(RegisterFonts, TheStandInFacesDrawTheNamedStyles)
{
    if (FontFaces::installedFiles().size() < 7)
        GTEST_SKIP() << "the font packages are not installed; run scripts/setup";
    EXPECT_EQ(QFontInfo(GSFontModifier{GSFont::body, 1.0}.font()).family(), "IBM Plex Sans");
    EXPECT_EQ(QFontInfo(GSFontModifier{GSFont::mono, 1.0}.font()).family(), "JetBrains Mono");
    EXPECT_TRUE(QFontInfo(GSFontModifier{GSFont::mono, 1.0}.font()).bold());
    EXPECT_EQ(QFontInfo(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 12)).family(),
              "Font Awesome 7 Free");
}

} // namespace
