#include "loose/disk_change_banner.h"

#include "ui/accent_button.h"
#include "ui/gs_font.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

const GSFont bannerFont = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::callout);
const GSFont bannerSmall = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
const GSFont bannerSmallStrong = GSFontStyles::semiStyle(11, GSFont::TextStyle::caption);

// The banner's dot: a fixed amber that reads on both themes.
class BannerDot : public KitWidget {
public:
    using KitWidget::KitWidget;
    QSize sizeHint() const override { return {7, 7}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(232, 160, 32));
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

QString DiskChangeBanner::text(LooseFile::DiskChange change)
{
    switch (change) {
    case LooseFile::DiskChange::changed:
        return QStringLiteral("This file changed on disk while you were editing it.");
    case LooseFile::DiskChange::deleted:
        return QStringLiteral("This file was deleted. Your version is still here, unsaved — save to put it back.");
    }
    return {};
}

DiskChangeBanner::DiskChangeBanner(LooseFile& file, LooseFile::DiskChange change, QWidget* parent)
    : KitWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(14);
    auto* dot = new BannerDot(this);
    dot->setFixedSize(7, 7);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    auto* label = new StyledLabel(text(change), bannerFont, StyledLabel::role(&Palette::ink), this);
    label->setWrapping(0);
    label->setObjectName(QStringLiteral("diskChangeText"));
    row->addWidget(label, 1);
    switch (change) {
    case LooseFile::DiskChange::changed: {
        auto* disk = new QuietButton(QStringLiteral("Use the version on disk"), bannerSmall, std::nullopt, this);
        auto* mine = new AccentButton(QStringLiteral("Keep mine"), bannerSmallStrong, 10, 4, 5, this);
        connect(disk, &QuietButton::clicked, &file, &LooseFile::reload);
        connect(mine, &AccentButton::clicked, &file, &LooseFile::keepMine);
        row->addWidget(disk, 0, Qt::AlignVCenter);
        row->addWidget(mine, 0, Qt::AlignVCenter);
        break;
    }
    case LooseFile::DiskChange::deleted: {
        auto* ok = new OutlineButton(QStringLiteral("OK"), bannerSmallStrong, 10, 4, 5, std::nullopt, this);
        connect(ok, &OutlineButton::clicked, &file, &LooseFile::acknowledgeDeletion);
        row->addWidget(ok, 0, Qt::AlignVCenter);
        break;
    }
    }
}

void DiskChangeBanner::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.fillRect(rect(), palette.sunk);
    painter.fillRect(QRect(0, height() - 1, width(), 1), palette.rule);
}
