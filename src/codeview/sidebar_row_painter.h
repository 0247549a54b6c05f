#pragma once

#include "git/code_file.h"
#include "ui/look.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// How the file tree's folder rows and file rows look. Every line of the tree,
// the name field's too, starts its content depth × 14 + 12 from the leading
// edge with a 10-wide chevron slot and a 14-wide glyph, so glyphs and names
// line up across the kinds of line.
namespace SidebarRowPainter {

// Where a line's content starts.
double indent(int depth);
// Where a line's name starts.
double nameLeft(int depth);

// Which glyph a line shows in its glyph slot.
enum class Glyph { openFolder, closedFolder, file };
void paintGlyph(QPainter& painter, const QRectF& line, int depth, Glyph glyph, const Look& look);

// The height of a folder or file row with names in `nameFont`.
double rowHeight(const QFont& nameFont);

struct FolderLook {
    bool isOpen = false;
    bool hovered = false;
};

void paintFolder(QPainter& painter, const QRectF& row, const QString& name, int depth, FolderLook state,
                 const Look& look, const QFont& nameFont);

struct FileLook {
    bool selected = false;
    bool hovered = false;
    // Changed since the user last had it open.
    bool isNew = false;
    // Its open tab has syntax issues.
    bool hasErrors = false;
};
void paintFile(QPainter& painter, const QRectF& row, const CodeFile& file, const QString& name, int depth,
               const FileLook& state, const Look& look, const QFont& nameFont);

// The status letter's place, for a changed file only.
std::optional<QRectF> letterRect(const QRectF& row, const CodeFile& file);
// The mark's place, when the file shows one.
std::optional<QRectF> markRect(const QRectF& row, const CodeFile& file, const FileLook& state);
// What the letter's and the mark's tooltips say.
QString statusText(const CodeFile& file);
QString markText(const FileLook& state);

// The kit's focus ring around the row the keyboard is on: the accent with a
// line of the panel's ground inside it, which keeps it apart from an accent
// bar.
void paintKeyedRing(QPainter& painter, const QRectF& row, const Palette& palette);

} // namespace SidebarRowPainter
