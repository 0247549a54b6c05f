/*
 * Builds a one-row strip that tells the user an open file changed or was deleted on disk and
 * offers the ways to answer. The same change value picks the sentence and then the buttons. Clicks
 * go straight to the file's own slots, so the strip takes no decision itself.
 */
#include "loose/disk_change_banner.h"

#include "ui/accent_button.h"
#include "ui/colour_dot.h"
#include "ui/gs_font.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>

QString DiskChangeBanner::text(LooseFile::DiskChange change)
{
    switch (change) {
    case LooseFile::DiskChange::changed:
        return QStringLiteral("This file changed on disk while you were editing it.");
    case LooseFile::DiskChange::deleted:
        return QStringLiteral("This file was deleted. Your version is still here, unsaved — save to put it back.");
    }
    // Reached only by a value outside the cases above; the label would then be blank.
    return {};
}

DiskChangeBanner::DiskChangeBanner(LooseFile& file, LooseFile::DiskChange change, QWidget* parent)
    : StripFrame(Rule::below, 14, parent)
{
    QHBoxLayout* row = &this->row();
    auto* dot = new ColourDot(7, [](const Look&) { return diskChangeAmber(); }, this);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    auto* label = new StyledLabel(text(change), GSFont::body, StyledLabel::role(&Palette::ink), this);
    label->setWrapping(0);
    label->setObjectName(QStringLiteral("diskChangeText"));
    // Stretch 1 against 0 for the rest gives the text all spare width, which pushes the buttons to
    // the far end.
    row->addWidget(label, 1);
    switch (change) {
    case LooseFile::DiskChange::changed: {
        auto* disk = new QuietButton(QStringLiteral("Use the version on disk"), GSFont::small, std::nullopt, this);
        auto* mine = new AccentButton(QStringLiteral("Keep mine"), GSFont::buttonSmall, 10, 4, 5, this);
        // Qt drops these connections when either end is destroyed, so a click never reaches a file
        // that is gone.
        connect(disk, &QuietButton::clicked, &file, &LooseFile::reload);
        connect(mine, &AccentButton::clicked, &file, &LooseFile::keepMine);
        row->addWidget(disk, 0, Qt::AlignVCenter);
        row->addWidget(mine, 0, Qt::AlignVCenter);
        break;
    }
    // With no disk version left to load there is no choice to offer, hence a single button.
    case LooseFile::DiskChange::deleted: {
        auto* ok = new OutlineButton(QStringLiteral("OK"), GSFont::buttonSmall, 10, 4, 5, std::nullopt, this);
        connect(ok, &OutlineButton::clicked, &file, &LooseFile::acknowledgeDeletion);
        row->addWidget(ok, 0, Qt::AlignVCenter);
        break;
    }
    }
}

#include "moc_disk_change_banner.cpp"
