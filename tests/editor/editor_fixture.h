#pragma once

#include "code/workspace/diff_editor_proxy.h"
#include "editor/completion_popup.h"
#include "editor/conflict_bar.h"
#include "editor/diff_editor.h"
#include "editor/diff_editor_style.h"
#include "editor/diff_editor_view.h"
#include "editor/info_popup.h"
#include "editor/line_gutter.h"
#include "editor/overview_ruler.h"
#include "editor/unified_text_view.h"
#include "support/ink_columns.h"
#include "support/wait_until.h"
#include "text/conflict_region.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// `over` laid on `under`, as a translucent fill is painted.
inline QColor blended(const QColor& under, const QColor& over)
{
    const double alpha = over.alphaF();
    const auto mix = [alpha](double below, double above) { return below * (1 - alpha) + above * alpha; };
    return QColor::fromRgbF(float(mix(under.redF(), over.redF())), float(mix(under.greenF(), over.greenF())),
                            float(mix(under.blueF(), over.blueF())));
}

// Whether a pixel of `area` of a picture is `colour`, give or take the
// rounding of a blend.
inline bool paintsColour(const QImage& image, const QRect& area, const QColor& colour)
{
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= 2 && std::abs(pixel.green() - colour.green()) <= 2 &&
                std::abs(pixel.blue() - colour.blue()) <= 2)
                return true;
        }
    return false;
}

// The runs of rows, first and last, where column `x` of a picture is
// `colour`, from the top.
inline QList<std::pair<int, int>> colourRuns(const QImage& image, int x, const std::function<bool(QColor)>& colour)
{
    QList<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        if (!colour(image.pixelColor(x, y)))
            continue;
        if (!runs.isEmpty() && runs.last().second == y - 1)
            runs.last().second = y;
        else
            runs.append({y, y});
    }
    return runs;
}

// Presses the take-back button of hunk `index` in the gutter of `view`.
inline void takeBackHunk(DiffEditorView& view, qsizetype index)
{
    const UnifiedTextView& text = view.textView();
    const QPoint button(9, int(text.blocks().hunkFrames().at(index).top - text.scrollOrigin().y() + 5));
    QTest::mouseClick(view.findChild<LineGutter*>(), Qt::LeftButton, Qt::NoModifier, button);
}

// A handle whose editor is on screen (offscreen) at a fixed size, in the dark
// style at text scale 1, with what its callbacks reported.
struct ShownEditor {
    DiffEditorProxy proxy;
    DiffEditor slot;
    int edits = 0;
    int loads = 0;
    std::optional<std::pair<int, std::optional<int>>> hunks;
    std::optional<LineSelection> selection;
    std::optional<int> conflicts;

    explicit ShownEditor(QSize size = {900, 600})
    {
        proxy.onEdit = [this](const std::optional<TextChange>&) { ++edits; };
        proxy.onLoad = [this] { ++loads; };
        proxy.onHunks = [this](int count, std::optional<int> current) { hunks = {count, current}; };
        proxy.onSelection = [this](const std::optional<LineSelection>& lines) { selection = lines; };
        proxy.onConflicts = [this](int count) { conflicts = count; };
        slot.resize(size);
        slot.setEditor(proxy, style(), Wrapping::off);
        slot.show();
    }

    static DiffEditorStyle style() { return DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0); }

    DiffEditorView& view() const { return *slot.view(); }
    UnifiedTextView& text() const { return slot.view()->textView(); }
    QWidget* typingTarget() const { return text().viewport(); }
    // The parts the view shows, found where a person meets them: the gutter
    // beside the text, the conflict bars over its viewport in text order,
    // and the regions the text's markers make.
    LineGutter& gutter() const { return *view().findChild<LineGutter*>(); }
    QList<ConflictBar*> conflictBars() const
    {
        return text().viewport()->findChildren<ConflictBar*>(Qt::FindDirectChildrenOnly);
    }
    QList<ConflictRegion> conflictRegions() const { return ConflictRegion::find(view().text()); }
    // The strip of marks along the right edge, as painted: the runs of rows
    // of `colour` in column `x`.
    QList<std::pair<int, int>> rulerRuns(int x, const std::function<bool(QColor)>& colour) const
    {
        return colourRuns(view().findChild<OverviewRuler*>()->grab().toImage(), x, colour);
    }
    QList<std::pair<int, int>> rulerRuns(int x, const QColor& colour) const
    {
        return rulerRuns(x, [colour](QColor pixel) { return pixel.rgb() == colour.rgb(); });
    }
    // The language help's popups over the text: the completion list, the
    // card of the call being written and the card of the word under the
    // pointer.
    CompletionPopup& list() const { return *view().findChild<CompletionPopup*>(QString(), Qt::FindDirectChildrenOnly); }
    InfoPopup& signatureCard() const
    {
        return *view().findChild<InfoPopup*>(QStringLiteral("signatureCard"), Qt::FindDirectChildrenOnly);
    }
    InfoPopup& hoverCard() const
    {
        return *view().findChild<InfoPopup*>(QStringLiteral("hoverCard"), Qt::FindDirectChildrenOnly);
    }
    // Whether a snippet's stops are active: only then is Shift-Tab the
    // text's own key, kept from the window's shortcuts, as the window asks
    // before every shortcut.
    bool holdsStops() const
    {
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Backtab, Qt::ShiftModifier);
        override.ignore();
        QCoreApplication::sendEvent(&text(), &override);
        return override.isAccepted();
    }
    // The number of hunks of the last re-diff, as the handle was told.
    int hunkCount() const { return hunks ? hunks->first : 0; }
    // The hunk the editor is at, as the handle was told.
    std::optional<int> currentHunk() const { return hunks ? hunks->second : std::nullopt; }
    // Presses the take-back button of hunk `index` in the gutter.
    void takeBack(qsizetype index) const { takeBackHunk(view(), index); }

    void load(const QString& base, const QString& working, std::optional<SyntaxLanguage> language = {},
              DiffEditorSurface::Access access = DiffEditorSurface::Access::editable)
    {
        proxy.load({base, working, DiffEditorSurface::Scroll::reset, std::move(language), access});
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(&text(), Qt::Key(key), modifiers);
    }
    void type(const QString& typed) const
    {
        for (const QChar unit : typed)
            QTest::keyClick(&text(), unit.toLatin1(), Qt::NoModifier);
    }
    // Puts the caret at an offset, as a click would.
    void caret(qsizetype offset) const { text().select({offset, offset}); }

    // Opens the text's context menu, as the menu key does, and returns it.
    QMenu* openMenu() const
    {
        const bool focused = text().hasFocus();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10), text().viewport()->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(text().viewport(), &event);
        // The open menu takes the keys from the text, which closes what the
        // text had open; a choice is made only after that, as by a person.
        if (focused)
            waitUntil([this] { return !text().hasFocus(); });
        return text().findChild<QMenu*>(QStringLiteral("editorMenu"));
    }
    // Chooses the entry `title` of an open menu with the keys, as a person
    // does; false when the menu has no such entry.
    static bool choose(QMenu& menu, const QString& title)
    {
        QAction* action = entry(menu, title);
        if (!action)
            return false;
        menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
        return true;
    }
    // The entry of the menu whose title, before its keys, is `title`.
    static QAction* entry(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions())
            if (!action->isSeparator() && action->text().section(u'\t', 0, 0) == title)
                return action;
        return nullptr;
    }
};
