#include "ui/font_faces.h"

#include <QFileInfo>
#include <QFontDatabase>

Q_LOGGING_CATEGORY(lcFonts, "com.brindlecove.Tavrin.fonts")

namespace {

// The monospaced face comes from Debian's fonts-jetbrains-mono; the sans and
// icon faces from the npm packages pinned in tools/package.json (the sans in
// its Latin cut; other scripts fall back to the system's fonts). The system's
// font configuration lists the Debian package's files already; registering
// them again would only read them once more before the first window.
constexpr char jetBrainsMono[] = "/usr/share/fonts/truetype/jetbrains-mono/";
constexpr char plexSans[] = TAVRIN_TOOLS_FOLDER "/node_modules/@fontsource/ibm-plex-sans/files/";
constexpr char fontAwesome[] = TAVRIN_TOOLS_FOLDER "/node_modules/@fortawesome/fontawesome-free/webfonts/";

// Where a font file comes from: the system's font folders, which every process
// sees, or a package only this app knows of.
enum class Origin { system, package };

struct Row {
    const char* name;
    const char* family;
    QFont::Weight weight;
    const char* folder;
    const char* file;
    Origin origin;
};

constexpr Row rows[] = {
    {FontFaces::mono, "JetBrains Mono", QFont::Normal, jetBrainsMono, "JetBrainsMono-Regular.ttf", Origin::system},
    {FontFaces::mono, "JetBrains Mono", QFont::Normal, jetBrainsMono, "JetBrainsMono-Bold.ttf", Origin::system},
    {FontFaces::sans, "IBM Plex Sans", QFont::Normal, plexSans, "ibm-plex-sans-latin-400-normal.woff2",
     Origin::package},
    {FontFaces::sansSemibold, "IBM Plex Sans", QFont::DemiBold, plexSans, "ibm-plex-sans-latin-600-normal.woff2",
     Origin::package},
    {FontFaces::sansMedium, "IBM Plex Sans", QFont::Medium, plexSans, "ibm-plex-sans-latin-500-normal.woff2",
     Origin::package},
    {FontFaces::iconSolid, "Font Awesome 7 Free", QFont::Black, fontAwesome, "fa-solid-900.woff2", Origin::package},
    {FontFaces::iconRegular, "Font Awesome 7 Free", QFont::Normal, fontAwesome, "fa-regular-400.woff2",
     Origin::package},
    {FontFaces::terminal, "JetBrains Mono", QFont::Normal, jetBrainsMono, "JetBrainsMono-Regular.ttf", Origin::system},
};

} // namespace

namespace FontFaces {

std::optional<Face> face(const QString& name)
{
    for (const Row& row : rows) {
        if (name == QLatin1StringView(row.name))
            return Face{QString::fromLatin1(row.family), row.weight};
    }
    return std::nullopt;
}

} // namespace FontFaces

namespace {

QStringList installed(const std::optional<Origin>& origin)
{
    QStringList files;
    for (const Row& row : rows) {
        const QString path = QString::fromUtf8(row.folder) + QLatin1StringView(row.file);
        if ((!origin || row.origin == *origin) && !files.contains(path) && QFileInfo(path).isFile())
            files.append(path);
    }
    return files;
}

} // namespace

QStringList FontFaces::installedFiles()
{
    return installed(std::nullopt);
}

void registerBundledFonts()
{
    registerFontFiles(installed(Origin::package));
}

void registerFontFiles(const QStringList& files)
{
    if (files.isEmpty()) {
        qCCritical(lcFonts) << "No bundled font resources found — text will fall back to the system font";
        return;
    }
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(file) < 0)
            qCCritical(lcFonts).noquote() << "Could not register" << QFileInfo(file).fileName();
    }
}
