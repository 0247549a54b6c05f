#include "ui/font_faces.h"
#include "ui/gs_font_modifier.h"

#include <QDirIterator>
#include <QFontInfo>
#include <QRawFont>
#include <QRegularExpression>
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

// Every private-use code point the sources spell is a glyph of the icon font
// (no other font the bench draws with has any): a glyph the bundled font lacks
// draws as an empty box. A face name is the table's key, not a family, so a
// font built from the name itself draws every glyph as a box too.
TEST(RegisterFonts, EveryIconGlyphTheSourcesDrawIsInTheIconFont)
{
    if (FontFaces::installedFiles().size() < 7)
        GTEST_SKIP() << "the font packages are not installed; run scripts/setup";
    // The font itself, without the fallback fonts a font metrics also asks.
    const QRawFont solid = QRawFont::fromFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 12));
    ASSERT_EQ(solid.familyName(), QStringLiteral("Font Awesome 7 Free"));
    const QRegularExpression glyph(QStringLiteral(R"((?:0x|\\u)([0-9A-Fa-f]{4})\b)"));
    const QRegularExpression faceAsFamily(
        QStringLiteral(R"((?:QFont\s*\w*\s*[({]|setFamil(?:y|ies)\s*\(\s*\{?)\s*QString::fromLatin1\(\s*FontFaces::)"));
    int glyphs = 0;
    QDirIterator files(QStringLiteral(TAVRIN_SOURCE_FOLDER), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        const QString text = QString::fromUtf8(file.readAll());
        const QString name = QDir(QStringLiteral(TAVRIN_SOURCE_FOLDER)).relativeFilePath(file.fileName());
        EXPECT_FALSE(text.contains(faceAsFamily)) << qPrintable(name) << " names a font by a face name";
        for (const QRegularExpressionMatch& match : glyph.globalMatch(text)) {
            const uint code = match.captured(1).toUInt(nullptr, 16);
            if (code < 0xE000 || code > 0xF8FF)
                continue;
            ++glyphs;
            EXPECT_TRUE(solid.supportsCharacter(code))
                << qPrintable(name) << " draws U+" << qPrintable(match.captured(1).toUpper());
        }
    }
    // A barrier: the walk found the sources and their glyphs.
    EXPECT_GT(glyphs, 20);
}

} // namespace
