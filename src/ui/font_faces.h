#pragma once

#include <QFont>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcFonts)

// The faces the bench's text styles name, and the free fonts that stand in for
// them. This is the one place that ties a face name to a font family and to
// the files that carry it.
namespace FontFaces {

inline constexpr char mono[] = "AndaleMono";
inline constexpr char sans[] = "IBMPlexSans";
inline constexpr char sansSemibold[] = "IBMPlexSans-SmBld";
inline constexpr char sansMedium[] = "IBMPlexSans-Medm";
inline constexpr char iconSolid[] = "FontAwesome7Sharp-Solid";
inline constexpr char iconRegular[] = "FontAwesome7Sharp-Regular";
inline constexpr char terminal[] = "MonaspaceXenon-Regular";

struct Face {
    QString family;
    QFont::Weight weight = QFont::Normal;
};

// The family and weight behind a face name; none for a name the table does not
// know, which then draws in the system font.
std::optional<Face> face(const QString& name);

// The font files of the table that are present on this computer, in table order.
QStringList installedFiles();

} // namespace FontFaces

// Registers the installed font files that the system's font configuration does
// not list already with this process. Called once at start,
// before any window is built; never fails the start: a file that cannot be
// registered is logged and skipped, and with no files at all one error line is
// logged and every text falls back to the system font.
void registerBundledFonts();
// The same for a given list of files.
void registerFontFiles(const QStringList& files);
