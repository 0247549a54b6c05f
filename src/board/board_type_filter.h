#pragma once

#include "ui/kit_button.h"

#include <QList>

class AppState;
class Category;
class QMenu;

// The board's category menu in the header: the filter glyph, with the chosen
// category's name beside it in its hue. Its menu offers "All Types" and every
// category, the chosen one ticked, and writes BenchPlace::boardCategoryID.
class BoardTypeFilter : public KitButton {
    Q_OBJECT
public:
    BoardTypeFilter(AppState& state, QWidget* parent = nullptr);

    // The categories offered, in the order given (by sort index).
    void setCategories(QList<Category*> categories);
    // The category now chosen among them; none for all types.
    const Category* chosen() const;
    // The menu as it opens now; the caller owns it.
    QMenu* makeMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    AppState& m_state;
    QList<Category*> m_categories;
};
