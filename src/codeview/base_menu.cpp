#include "codeview/base_menu.h"

#include "code/workspace/code_workspace.h"
#include "ui/font_faces.h"
#include "ui/kit_painting.h"

#include <QMenu>
#include <QPainter>

namespace {

constexpr char16_t baseGlyph = 0xF1DA;

// The item of `item`, ticked while it is the base in use.
QString baseMenuItem(const QString& text, const CodeBase& item, const CodeBase& current)
{
    return item == current ? text + QStringLiteral("  \u2713") : text;
}

} // namespace

BaseMenu::BaseMenu(CodeWorkspace& workspace, QWidget* parent) : KitButton(parent), m_workspace(workspace)
{
    setAccessibleName(QStringLiteral("Compare with"));
    connect(this, &KitButton::clicked, this, [this] {
        QMenu* menu = makeMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(rect().bottomLeft()));
    });
    connect(&m_workspace.checkoutScan(), &CheckoutScan::scanChanged, this, &BaseMenu::follow);
    connect(&m_workspace.checkoutScan(), &CheckoutScan::baseChanged, this, &BaseMenu::follow);
    follow();
}

bool BaseMenu::isLit() const
{
    return m_workspace.checkoutScan().base() != CodeBase::lastCommit();
}

QMenu* BaseMenu::makeMenu()
{
    auto* menu = new QMenu(this);
    const CodeBase base = m_workspace.checkoutScan().base();
    const QString defaultBranch =
        m_workspace.checkout() ? m_workspace.defaultBranch().value_or(QStringLiteral("main")) : QStringLiteral("main");
    CheckoutScan& scan = m_workspace.checkoutScan();
    menu->addAction(baseMenuItem(QStringLiteral("Since the Last Commit"), CodeBase::lastCommit(), base), this,
                    [&scan] { scan.setBase(CodeBase::lastCommit()); });
    menu->addAction(
        baseMenuItem(QStringLiteral("Since This Branch Left ") + defaultBranch, CodeBase::branchPoint(), base), this,
        [&scan] { scan.setBase(CodeBase::branchPoint()); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Since a Commit\u2026"), this,
                    [this] { m_workspace.setSidebarMode(CodeWorkspace::SidebarMode::log); });
    return menu;
}

void BaseMenu::follow()
{
    const std::optional<TreeScan>& scan = m_workspace.checkoutScan().scan();
    setToolTip(QStringLiteral("Compared with the ") + (scan ? scan->baseLabel : QStringLiteral("last commit")) +
               QStringLiteral(" \u2014 choose what FILES is compared with"));
    update();
}

void BaseMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Palette& palette = look().palette;
    // A fixed size: the glyph stands in a fixed frame whatever the text scale.
    const QFont font = GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 11);
    const QString glyph{QChar(baseGlyph)};
    const QSizeF size = KitPainting::textSize(glyph, font);
    KitPainting::drawText(painter, QRectF((width() - size.width()) / 2, 0, size.width(), height()), glyph, font,
                          isLit() ? palette.accent : palette.dim);
}

#include "moc_base_menu.cpp"
