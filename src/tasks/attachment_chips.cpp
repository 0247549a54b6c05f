/*
 * Shows a task's files as a flow of chips that ends in an attach button. The widget does not edit
 * its list itself: picking files emits added, the remove controls emit removed, and the chips
 * change when setFiles is called with a new list. Opening and revealing go through the
 * AttachmentOpener, for files that are here. Chips and their menus call back into AttachmentChips,
 * so the rules for a file sit in one place.
 */
#include "tasks/attachment_chips.h"

#include "ui/dialog_folder.h"
#include "ui/flow_row.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPainter>

namespace {

const GSFont chipNameStyle = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2);
constexpr double chipNameLimit = 220;

QFont chipIconFont(double size)
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), size);
}

// The file's name, cut in the middle to at most 220 times the text scale;
// it opens the file only while the file is here.
class ChipName : public KitButton {
public:
    ChipName(const TaskAttachments::File& file, QWidget* parent)
        : KitButton(parent), m_name(QFileInfo(file.path).fileName()), m_here(file.isHere)
    {
        setObjectName(QStringLiteral("chipName"));
        // A disabled button sends no clicks, so a file that is not here cannot be opened by its
        // name.
        setEnabled(m_here);
    }
    QString shownText() const
    {
        // The middle is cut, so the start of the name and its extension stay visible.
        return QFontMetricsF(styled(chipNameStyle).font()).elidedText(m_name, Qt::ElideMiddle, limit());
    }
    QSize sizeHint() const override
    {
        const QSizeF size = KitPainting::textSize(shownText(), styled(chipNameStyle).font());
        // Rounded up to whole pixels so the last letter is not clipped: a text 87.2 wide asks for
        // 88.
        return {int(std::ceil(std::min(size.width(), limit()))), int(std::ceil(size.height()))};
    }
    // The minimum equals the hint, so a layout does not squeeze the name below the text it draws.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette palette = look().palette;
        KitPainting::drawText(painter, rect(), shownText(), styled(chipNameStyle).font(),
                              m_here ? palette.ink : palette.dim);
    }

private:
    // With a text scale of 1.5 the limit is 220 * 1.5 = 330.
    double limit() const { return chipNameLimit * look().textScale; }

    QString m_name;
    bool m_here;
};

// A glyph of the icon face, dim or in a given role, clickable over its whole frame.
class ChipGlyph : public KitButton {
public:
    // The role points to a member of Palette, not to a colour. The colour is looked up at each
    // paint and so follows a change of look.
    ChipGlyph(QChar glyph, double size, QSize frame, QColor Palette::*role, QWidget* parent)
        : KitButton(parent), m_glyph(glyph), m_size(size), m_frame(frame), m_role(role)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const double scale = look().textScale;
        // A given frame, such as 24 by 22, is returned as it is. An empty one, as the remove
        // control passes, makes the button as large as its scaled glyph.
        if (!m_frame.isEmpty())
            return m_frame;
        const QSizeF size = KitPainting::textSize(m_glyph, chipIconFont(m_size * scale));
        return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = chipIconFont(m_size * look().textScale);
        const QSizeF size = KitPainting::textSize(m_glyph, font);
        // Half the spare room goes on each side: a glyph 12 wide in a width of 24 starts at 6.
        const QRectF centred(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        KitPainting::drawText(painter, centred, m_glyph, font, look().palette.*m_role);
    }

private:
    QString m_glyph;
    double m_size;
    QSize m_frame;
    QColor Palette::*m_role;
};

// One file: its name and the remove control in a capsule, with the menu.
class AttachmentChip : public KitWidget {
public:
    // The owner is held as a plain reference, so the chip must not outlive it; the owner is also
    // its parent from construction. The file is a copy, which keeps the handlers independent of
    // the caller's list.
    AttachmentChip(AttachmentChips& owner, TaskAttachments::File file) : KitWidget(&owner), m_owner(owner), m_file(file)
    {
        setObjectName(QStringLiteral("attachmentChip"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setToolTip(AttachmentChips::tooltip(file));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(9, 4, 9, 4);
        row->setSpacing(6);
        const QString name = QFileInfo(file.path).fileName();
        auto* open = new ChipName(file, this);
        connect(open, &KitButton::clicked, this, [this] { m_owner.open(m_file); });
        row->addWidget(open);
        auto* remove = new ChipGlyph(QChar(0xF00D), 9, QSize(), &Palette::dim, this);
        remove->setObjectName(QStringLiteral("chipRemove"));
        remove->setAccessibleName(QStringLiteral("Remove %1").arg(name));
        // Emits the owner's signal and leaves the chip in place. The chip goes when setFiles is
        // next called with a changed list.
        connect(remove, &KitButton::clicked, this, [this] { Q_EMIT m_owner.removed(m_file); });
        row->addWidget(remove);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette palette = look().palette;
        // Half the height as radius makes the ends full half circles: a chip 24 high gets 12.
        const double radius = height() / 2.0;
        KitPainting::fillRounded(painter, rect(), radius, palette.card);
        KitPainting::strokeRoundedInside(painter, rect(), radius, palette.rule);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = m_owner.makeMenu(m_file, this);
        // Each request builds a new menu and popup() returns at once, so the menu deletes itself
        // on closing. Without this, closed menus would pile up as children of the chip.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

private:
    AttachmentChips& m_owner;
    TaskAttachments::File m_file;
};

// The files chosen in the open dialog; empty when it was cancelled.
QStringList pickFiles(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Files for this task. Agents handed it can read them."));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Attach"));
    DialogFolder::prepare(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Reached after an accepted dialog, so a cancelled one does not change what is remembered.
    DialogFolder::remember(dialog);
    return dialog.selectedFiles();
}

} // namespace

AttachmentChips::AttachmentChips(AttachmentOpener opener, QWidget* parent)
    : KitWidget(parent), m_opener(std::move(opener))
{
    setObjectName(QStringLiteral("attachmentChips"));
    m_flow = new FlowRow(6, this);
    auto* attach = new ChipGlyph(QChar(0xF0C6), 12, QSize(24, 22), &Palette::ink2, this);
    attach->setObjectName(QStringLiteral("attachFiles"));
    attach->setAccessibleName(QStringLiteral("Attach files"));
    attach->setToolTip(QStringLiteral("Attach files — or drop them here. Agents handed the task can read them."));
    connect(attach, &KitButton::clicked, this, &AttachmentChips::attach);
    // Kept so that setFiles can take the button out and put it back after the chips.
    m_attach = attach;
    m_flow->addWidget(attach);
}

void AttachmentChips::setFiles(const QList<TaskAttachments::File>& files)
{
    // An unchanged list keeps its chips, which avoids replacing widgets that may be under the
    // pointer or have a menu open.
    if (files == m_files && m_chips.size() == files.size())
        return;
    m_files = files;
    for (QWidget* chip : std::as_const(m_chips)) {
        m_flow->removeWidget(chip);
        // A chip may be the sender of the removal that led here.
        chip->hide();
        // Deletion waits for the event loop, because the chip's own click handler may still be
        // running further up the call stack. The chip is hidden above so that it does not stay
        // visible until then.
        chip->deleteLater();
    }
    m_chips.clear();
    // Taken out and added again after the new chips, so the button stays last: first file, second
    // file, button.
    m_flow->removeWidget(m_attach);
    for (const TaskAttachments::File& file : files) {
        auto* chip = new AttachmentChip(*this, file);
        m_flow->addWidget(chip);
        m_chips.append(chip);
    }
    m_flow->addWidget(m_attach);
    // The number and widths of the chips may have changed, so the parent layout has to ask for the
    // size again.
    updateGeometry();
}

void AttachmentChips::attach()
{
    const QStringList chosen = pickFiles(this);
    // A cancelled dialog gives an empty list, and then nothing is emitted.
    if (!chosen.isEmpty())
        Q_EMIT added(chosen);
}

void AttachmentChips::open(const TaskAttachments::File& file) const
{
    // Checked here as well as in the disabled controls, since both the chip's name and its menu
    // lead to this method.
    if (file.isHere)
        m_opener.open(file.path);
}

void AttachmentChips::reveal(const TaskAttachments::File& file) const
{
    if (file.isHere)
        m_opener.show(file.path);
}

// The caller owns the menu's lifetime, through `parent` or by deleting it on close. Each action
// holds its own copy of the file, so the reference passed in need not last. Remove stays enabled
// for a file that is not here, while the other two actions need it.
QMenu* AttachmentChips::makeMenu(const TaskAttachments::File& file, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* open = menu->addAction(QStringLiteral("Open"), this, [this, file] { this->open(file); });
    open->setEnabled(file.isHere);
    QAction* show = menu->addAction(QStringLiteral("Show in File Manager"), this, [this, file] { reveal(file); });
    show->setEnabled(file.isHere);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Remove"), this, [this, file] { Q_EMIT removed(file); });
    return menu;
}

// Sizes use SI units and the default locale: 1,500,000 bytes read as 1.5 MB in English.
QString AttachmentChips::tooltip(const TaskAttachments::File& file)
{
    QString text = QFileInfo(file.path).fileName() + QStringLiteral(" · ") +
                   QLocale().formattedDataSize(file.bytes, 1, QLocale::DataSizeSIFormat);
    // A file still to come gets that note whatever its size; the size note is for files that are
    // here. A file of exactly keptLocalBytes gets neither.
    if (!file.isHere)
        text += QStringLiteral(" — still coming from your account");
    else if (file.bytes > keptLocalBytes)
        text += QStringLiteral(" — over 50 MB, so it stays on this computer");
    return text;
}

#include "moc_attachment_chips.cpp"
