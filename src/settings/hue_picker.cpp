/*
 * Fills a popup with one coloured button for each category hue, hands the id of the clicked one to
 * the caller's function and closes. Which swatch is ringed is settled when the swatches are made,
 * since the popup is destroyed on closing rather than reused.
 */
#include "settings/hue_picker.h"

#include "model/category_hue.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"

#include <QGridLayout>
#include <QPainter>

namespace {

constexpr int swatchSide = 26;

class HueSwatch : public KitButton {
public:
    // `selected`: the id of the hue in use.
    HueSwatch(const CategoryHue& hue, int selected) : m_colour(hue.border), m_selected(hue.id == selected)
    {
        setFixedSize(swatchSide, swatchSide);
        setToolTip(hue.name);
        setAccessibleName(hue.name);
        setObjectName(QStringLiteral("hue-%1").arg(hue.id));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::fillRounded(painter, rect(), 4, m_colour);
        if (m_selected) {
            // The pen is 2 pixels wide and centred on its path, so an inset of 1 keeps the whole
            // ring inside the swatch.
            painter.setPen(QPen(look().palette.ink, 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
    }

private:
    QColor m_colour;
    bool m_selected;
};

} // namespace

HuePicker::HuePicker(int selected, std::function<void(int hueId)> pick, QWidget* parent) : QWidget(parent, Qt::Popup)
{
    // The picker deletes itself once closed, so a caller must not hold on to its pointer after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("hue-picker"));
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(6);
    for (const CategoryHue& hue : categoryHues()) {
        auto* swatch = new HueSwatch(hue, selected);
        connect(swatch, &KitButton::clicked, this, [this, pick, id = hue.id] {
            pick(id);
            close();
        });
        // The id alone decides the cell: id 8 lands in row 1, column 2. Two hues with the same id
        // would lie on top of each other.
        grid->addWidget(swatch, hue.id / 6, hue.id % 6);
    }
}

#include "moc_hue_picker.cpp"
