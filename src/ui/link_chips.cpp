#include "ui/link_chips.h"

#include "ui/font_faces.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {

constexpr double linkChipHorizontalPadding = 8;
constexpr double linkChipVerticalPadding = 3;
constexpr double glyphGap = 4;
constexpr double glyphSize = 9;
// Font Awesome's "link".
constexpr char32_t linkGlyph = 0xF0C1;

QFont glyphFont()
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), glyphSize);
}

QString glyph()
{
    return QString::fromUcs4(&linkGlyph, 1);
}

// One chip: the link glyph and the host in accent on a card-coloured capsule.
class LinkChip : public KitButton {
public:
    LinkChip(QUrl url, QWidget* parent) : KitButton(parent), url_(std::move(url))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setToolTip(url_.toString(QUrl::FullyEncoded));
    }

    const QUrl& url() const { return url_; }

    QSize sizeHint() const override
    {
        const QSizeF icon = KitPainting::textSize(glyph(), glyphFont());
        const QSizeF text = KitPainting::textSize(LinkChips::chipLabel(url_), styled(GSFont::monoTiny).font());
        return {int(std::ceil(icon.width() + glyphGap + text.width() + 2 * linkChipHorizontalPadding)),
                int(std::ceil(std::max(icon.height(), text.height()) + 2 * linkChipVerticalPadding))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette palette = look().palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        KitPainting::fillRounded(painter, bounds, KitPainting::capsuleRadius(bounds), palette.card);
        const QRectF content = bounds.adjusted(linkChipHorizontalPadding, 0, -linkChipHorizontalPadding, 0);
        KitPainting::drawText(painter, content, glyph(), glyphFont(), palette.accent);
        const double iconWidth = KitPainting::textSize(glyph(), glyphFont()).width();
        KitPainting::drawText(painter, content.adjusted(iconWidth + glyphGap, 0, 0, 0), LinkChips::chipLabel(url_),
                              styled(GSFont::monoTiny).font(), palette.accent);
        KitPainting::strokeRoundedInside(painter, bounds, KitPainting::capsuleRadius(bounds), palette.rule);
    }

private:
    QUrl url_;
};

} // namespace

LinkChips::LinkChips(QWidget* parent)
    : KitWidget(parent), m_open([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setVisible(false);
}

void LinkChips::setUrls(const QList<QUrl>& urls)
{
    if (urls == m_urls)
        return;
    m_urls = urls;
    auto* row = static_cast<QHBoxLayout*>(layout());
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const QUrl& url : m_urls.first(std::min<qsizetype>(m_urls.size(), maximumChips))) {
        auto* chip = new LinkChip(url, this);
        connect(chip, &KitButton::clicked, this, [this, url] { m_open(url); });
        row->insertWidget(row->count() - 1, chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    }
    setVisible(!m_urls.isEmpty());
}

void LinkChips::setOpenUrl(std::function<void(const QUrl&)> open)
{
    m_open = std::move(open);
}

QString LinkChips::chipLabel(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyEncoded);
    return host.isEmpty() ? url.toString(QUrl::FullyEncoded) : host;
}

#include "moc_link_chips.cpp"
