/*
 * Shows the board's filter button and opens a menu that picks one category or all types. The
 * choice lives in the state's BenchPlace: a menu item only sets the id there, and the change
 * signal updates the button through follow(). The texts, size, colours and tick all go through
 * chosen(), so an id that names no usable category looks like All Types here. Categories are held
 * as plain pointers and must live until setCategories() replaces them.
 */
#include "board/board_type_filter.h"

#include "app/app_state.h"
#include "model/category.h"
#include "ui/font_faces.h"
#include "ui/kit_painting.h"

#include <QMenu>
#include <QPainter>
#include <QUuid>

#include <cmath>
#include <optional>

namespace {

const QString filterGlyph = QString(QChar(0xF0B0));
const GSFont filterNameStyle = GSFont::sectionLabel;
constexpr double filterGlyphSize = 13, filterSpacing = 6, filterMinimum = 22;

// The item of the category `item` (none: every type), ticked while it is the
// one shown.
QString ticked(const QString& title, std::optional<QUuid> item, std::optional<QUuid> shown)
{
    // Two empty values compare equal, so All Types is ticked when no category is chosen.
    return item == shown ? title + QStringLiteral("  ✓") : title;
}

} // namespace

BoardTypeFilter::BoardTypeFilter(AppState& state, QWidget* parent) : KitButton(parent), m_state(state)
{
    setObjectName(QStringLiteral("boardTypeFilter"));
    setCursor(Qt::PointingHandCursor);
    connect(&m_state.place(), &BenchPlace::boardCategoryIDChanged, this, &BoardTypeFilter::follow);
    connect(this, &KitButton::clicked, this, [this] {
        QMenu* menu = makeMenu();
        // popup() returns at once, so the menu has to outlive this call. It deletes itself on
        // closing, and the next click makes a new one from the current list.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(QPoint(0, height())));
    });
    follow();
}

void BoardTypeFilter::setCategories(QList<Category*> categories)
{
    m_categories = std::move(categories);
    follow();
}

// Gives none when no id is stored, or when the id is not in the list or belongs to a deleted
// category. The stored id itself is left as it is.
const Category* BoardTypeFilter::chosen() const
{
    const std::optional<QUuid> id = m_state.place().boardCategoryID();
    for (const Category* category : m_categories)
        if (id && category->id() == *id && !category->isDeleted())
            return category;
    return nullptr;
}

QMenu* BoardTypeFilter::makeMenu()
{
    auto* menu = new QMenu(this);
    const Category* current = chosen();
    // Taken from chosen() and not from the stored id, so an id that no longer fits ticks All
    // Types.
    const std::optional<QUuid> shown = current ? std::optional(current->id()) : std::nullopt;
    connect(menu->addAction(ticked(QStringLiteral("All Types"), std::nullopt, shown)), &QAction::triggered, this,
            [this] { m_state.place().setBoardCategoryID(std::nullopt); });
    menu->addSeparator();
    for (const Category* category : std::as_const(m_categories)) {
        // The action keeps the id and not the pointer, so it doesn't need the category to be alive
        // when it is clicked.
        const QUuid id = category->id();
        connect(menu->addAction(ticked(category->name(), id, shown)), &QAction::triggered, this,
                [this, id] { m_state.place().setBoardCategoryID(id); });
    }
    return menu;
}

void BoardTypeFilter::follow()
{
    const Category* current = chosen();
    setToolTip(current
                   ? QStringLiteral("Showing only %1 projects — choose All Types to see every one").arg(current->name())
                   : QStringLiteral("Show only one type of project"));
    setAccessibleName(current ? QStringLiteral("Showing only ") + current->name()
                              : QStringLiteral("Show one project type"));
    // The name beside the glyph changes the width wanted, so the layout has to be told as well as
    // the painting.
    updateGeometry();
    update();
}

QSize BoardTypeFilter::sizeHint() const
{
    // Measures with the fonts and the upper-case name that paintEvent() draws, so the two must
    // change together. A glyph 13 wide with a name 40 wide needs 13 + 6 + 40 = 59, while such a
    // glyph alone gets the minimum of 22.
    const double scale = look().textScale;
    const QSizeF glyph = KitPainting::textSize(
        filterGlyph, GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), filterGlyphSize * scale));
    double width = glyph.width();
    double height = glyph.height();
    if (const Category* current = chosen()) {
        const QSizeF name = KitPainting::textSize(current->name().toUpper(), styled(filterNameStyle).font());
        width += filterSpacing + name.width();
        height = std::max(height, name.height());
    }
    return {int(std::ceil(std::max(width, filterMinimum))), int(std::ceil(std::max(height, filterMinimum)))};
}

void BoardTypeFilter::paintEvent(QPaintEvent*)
{
    const Look current = look();
    const Category* category = chosen();
    QPainter painter(this);
    const QFont glyphFont =
        GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), filterGlyphSize * current.textScale);
    const double glyphWidth = KitPainting::textSize(filterGlyph, glyphFont).width();
    // A chosen category keeps the accent colour even under the pointer; hovering changes the glyph
    // only while all types are shown.
    const QColor glyphColour = category       ? current.palette.accent
                               : isHovering() ? current.palette.ink
                                              : current.palette.ink2;
    KitPainting::drawText(painter, QRectF(0, 0, glyphWidth + 1, height()), filterGlyph, glyphFont, glyphColour);
    if (!category)
        return;
    // Any theme other than light takes the category's dark hue.
    const QColor hue = current.theme == Theme::light ? category->hue().light : category->hue().dark;
    KitPainting::drawText(painter, QRectF(glyphWidth + filterSpacing, 0, width(), height()), category->name().toUpper(),
                          styled(filterNameStyle).font(), hue);
}

#include "moc_board_type_filter.cpp"
