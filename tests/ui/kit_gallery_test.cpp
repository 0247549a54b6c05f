#include "ui/accent_button.h"
#include "ui/edit_pencil.h"
#include "ui/flow_row.h"
#include "ui/hairline.h"
#include "ui/link_chips.h"
#include "ui/link_text.h"
#include "ui/look_scope.h"
#include "ui/navigation_controls.h"
#include "ui/outline_button.h"
#include "ui/pinned_row.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/select_chip.h"
#include "ui/status_colors.h"
#include "ui/unseen_dot.h"
#include "ui/wordmark.h"

#include "model/category_hue.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

enum class GalleryView { board, list, week };

template <> struct RawTexts<GalleryView> {
    static constexpr auto cases = std::to_array<RawTextCase<GalleryView>>({
        {GalleryView::board, "board"},
        {GalleryView::list, "list"},
        {GalleryView::week, "week"},
    });
};

enum class GallerySection { planning, code, dashboard };

template <> struct RawTexts<GallerySection> {
    static constexpr auto cases = std::to_array<RawTextCase<GallerySection>>({
        {GallerySection::planning, "planning"},
        {GallerySection::code, "code"},
        {GallerySection::dashboard, "dashboard"},
    });
};

QString label(GallerySection section)
{
    return section == GallerySection::dashboard ? QStringLiteral("STACK") : rawText(section).toUpper();
}

namespace {

// A card in the palette's background colour that holds the controls shown.
class GalleryCard : public QWidget {
public:
    GalleryCard()
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
    }
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), LookScope::of(this).palette.bg); }
};

void hoverOver(QWidget* widget)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &enter);
}

QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch();
    return holder;
}

QColor hue(int index, Theme theme)
{
    const CategoryHue& h = categoryHue(index);
    return theme == Theme::dark ? h.dark : h.light;
}

// Each control of the kit, built into a card after the look is known (some
// take colours that depend on the theme).
using Builder = std::function<void(GalleryCard&, const Look&)>;

const std::vector<std::pair<const char*, Builder>>& controls()
{
    static const std::vector<std::pair<const char*, Builder>> all = {
        {"outline-button",
         [](GalleryCard& card, const Look&) {
             auto* hovered = new OutlineButton(QStringLiteral("Hovered"), GSFont::button, 12, 6, 6, 3);
             card.column()->addWidget(
                 row({new OutlineButton(QStringLiteral("Open changes"), GSFont::button, 12, 6, 6),
                      new OutlineButton(QStringLiteral("Review"), GSFont::button, 12, 6, 6, 12), hovered}));
             hoverOver(hovered);
         }},
        {"accent-button",
         [](GalleryCard& card, const Look&) {
             auto* disabled = new AccentButton(QStringLiteral("Merge"), GSFont::button, 14, 7, 6);
             disabled->setEnabled(false);
             card.column()->addWidget(row({new AccentButton(QStringLiteral("Save"), GSFont::button, 14, 7, 6), disabled,
                                           new AccentButton(QStringLiteral("OK"), GSFont::buttonSmall, 10, 4, 4)}));
         }},
        {"quiet-button",
         [](GalleryCard& card, const Look& look) {
             auto* hovered = new QuietButton(QStringLiteral("Hovered"), GSFont::buttonSmall);
             auto* danger = new QuietButton(QStringLiteral("Delete"), GSFont::buttonSmall, look.palette.danger);
             card.column()->addWidget(
                 row({new QuietButton(QStringLiteral("Skip"), GSFont::buttonSmall), hovered, danger}));
             hoverOver(hovered);
             hoverOver(danger);
         }},
        {"edit-pencil",
         [](GalleryCard& card, const Look&) {
             auto* hovered = new EditPencil(12);
             card.column()->addWidget(row({new EditPencil(10), new EditPencil(12), hovered}));
             hoverOver(hovered);
         }},
        {"select-chip",
         [](GalleryCard& card, const Look& look) {
             card.column()->addWidget(
                 row({new SelectChip(QStringLiteral("WEB"), hue(1, look.theme), SelectChip::State::selected),
                      new SelectChip(QStringLiteral("TOOLS"), hue(0, look.theme), SelectChip::State::selected),
                      new SelectChip(QStringLiteral("GAMES"), hue(7, look.theme), SelectChip::State::unselected)}));
         }},
        {"focus-ring",
         [](GalleryCard& card, const Look& look) {
             // Each as it looks with the keyboard on it, the ring shown as Tab shows it.
             QWidget* buttons =
                 row({new QuietButton(QStringLiteral("Skip"), GSFont::buttonSmall),
                      new AccentButton(QStringLiteral("Save"), GSFont::button, 14, 7, 6),
                      new OutlineButton(QStringLiteral("Review"), GSFont::button, 12, 6, 6, 12),
                      new SelectChip(QStringLiteral("WEB"), hue(1, look.theme), SelectChip::State::selected),
                      new SelectChip(QStringLiteral("GAMES"), hue(7, look.theme), SelectChip::State::unselected),
                      new EditPencil(12)});
             card.column()->addWidget(buttons);
             for (KitButton* button : buttons->findChildren<KitButton*>(Qt::FindDirectChildrenOnly)) {
                 QFocusEvent focused(QEvent::FocusIn, Qt::TabFocusReason);
                 QCoreApplication::sendEvent(button, &focused);
             }
         }},
        {"unseen-dot",
         [](GalleryCard& card, const Look&) {
             card.column()->addWidget(row({new UnseenDot(6), new UnseenDot(8)}));
         }},
        {"hairline",
         [](GalleryCard& card, const Look&) {
             auto* area = new QWidget;
             area->setFixedSize(240, 60);
             auto* layout = new QHBoxLayout(area);
             layout->setContentsMargins(0, 0, 0, 0);
             auto* left = new QVBoxLayout;
             left->addStretch();
             left->addWidget(new Hairline(Qt::Horizontal));
             left->addStretch();
             layout->addLayout(left, 1);
             layout->addWidget(new Hairline(Qt::Vertical));
             layout->addSpacing(40);
             card.column()->addWidget(area);
         }},
        {"wordmark", [](GalleryCard& card, const Look&) { card.column()->addWidget(new Wordmark); }},
        {"segment-track",
         [](GalleryCard& card, const Look&) {
             auto* track = new SegmentTrack;
             track->setSegments({{QStringLiteral("FILES"), std::nullopt},
                                 {QStringLiteral("CHANGES"), QStringLiteral("12")},
                                 {QStringLiteral("SEARCH"), std::nullopt}});
             track->setSelectedIndex(1);
             card.column()->addWidget(row({track}));
         }},
        {"view-toggle",
         [](GalleryCard& card, const Look&) {
             card.column()->addWidget(row({NavigationControls::makeCaseToggle<GalleryView>(
                 GalleryView::board, [](GalleryView) {}, nullptr)}));
         }},
        {"section-toggle",
         [](GalleryCard& card, const Look&) {
             card.column()->addWidget(row({NavigationControls::makeSectionToggle<GallerySection>(
                 GallerySection::planning, {GallerySection::code}, [](GallerySection) {}, nullptr)}));
         }},
        {"pinned-row",
         [](GalleryCard& card, const Look&) {
             auto* bar = new QWidget;
             bar->setMinimumWidth(560);
             auto* pinned = new PinnedRow(300.0, 20, bar);
             pinned->addWidget(new Wordmark);
             pinned->addWidget(NavigationControls::makeCaseToggle<GalleryView>(
                 GalleryView::week, [](GalleryView) {}, nullptr));
             card.column()->addWidget(bar);
         }},
        {"flow-row",
         [](GalleryCard& card, const Look& look) {
             auto* area = new QWidget;
             area->setFixedWidth(260);
             auto* flow = new FlowRow(6, area);
             const char* names[] = {"WEB", "TOOLS", "GAMES", "HARDWARE", "WRITING", "MUSIC", "HOME", "RESEARCH"};
             int index = 0;
             for (const char* name : names) {
                 flow->addWidget(
                     new SelectChip(QString::fromLatin1(name), hue(index, look.theme),
                                    index % 3 == 0 ? SelectChip::State::selected : SelectChip::State::unselected));
                 ++index;
             }
             card.column()->addWidget(area);
         }},
        {"quiet-scroll",
         [](GalleryCard& card, const Look&) {
             for (bool withMarks : {false, true}) {
                 auto* scroll = new QuietScroll;
                 scroll->setFixedSize(240, 140);
                 auto* content = new QWidget;
                 auto* lines = new QVBoxLayout(content);
                 for (int i = 1; i <= 14; ++i)
                     lines->addWidget(new QuietButton(QStringLiteral("Line %1 of the list").arg(i), GSFont::small));
                 scroll->setContent(content);
                 if (withMarks) {
                     scroll->setThumbWidth(10);
                     scroll->setMarks(QList<ScrollMark>{{40, 80, themeGreen(Theme::dark)},
                                                        {200, 210, themeRed(Theme::dark)},
                                                        {320, 380, themeGreen(Theme::dark)}});
                 } else {
                     scroll->setThumbWidth(6);
                 }
                 card.column()->addWidget(scroll);
             }
         }},
        {"link-chips",
         [](GalleryCard& card, const Look&) {
             auto* chips = new LinkChips;
             chips->setUrls(LinkText::links(QStringLiteral(
                 "Notes at https://docs.example.com/spec and the issue https://github.com/brindle/tavrin/issues/5")));
             card.column()->addWidget(chips);
         }},
    };
    return all;
}

QString galleryFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kit-gallery");
}

TEST(KitGallery, RendersEveryControlInBothThemesAtTheSmallestAndLargestScale)
{
    ASSERT_TRUE(QDir().mkpath(galleryFolder()));
    for (const auto& [name, build] : controls()) {
        QSize sizes[2];
        int scaleIndex = 0;
        for (double scale : {0.8, 1.6}) {
            for (Theme theme : allCases<Theme>()) {
                const Look look{Palette::of(theme, Tint::tavrin), theme, scale};
                GalleryCard card;
                LookScope::set(&card, look);
                build(card, look);
                card.column()->addStretch();
                card.adjustSize();
                card.show();
                QCoreApplication::processEvents();
                // Scrolled a little, so the overlay thumb shows where it rests.
                for (QuietScroll* scroll : card.findChildren<QuietScroll*>())
                    scroll->verticalScrollBar()->setValue(60);
                QCoreApplication::processEvents();

                const QImage image = card.grab().toImage();
                const QString file =
                    QStringLiteral("%1/%2-%3-%4.png")
                        .arg(galleryFolder(), QLatin1StringView(name), rawText(theme), QString::number(scale, 'f', 1));
                ASSERT_TRUE(image.save(file)) << file.toStdString();
                EXPECT_EQ(image.pixelColor(1, 1).rgb(), look.palette.bg.rgb()) << name;
                sizes[scaleIndex] = card.size();
            }
            ++scaleIndex;
        }
        // Every control with text grows with the scale; none shrinks.
        EXPECT_GE(sizes[1].width(), sizes[0].width()) << name;
        EXPECT_GE(sizes[1].height(), sizes[0].height()) << name;
    }
}

} // namespace
