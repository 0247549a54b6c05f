#include "settings/category_row.h"

#include "model/bench_save.h"
#include "model/category.h"
#include "model/category_hue.h"
#include "platform/store/model_context.h"
#include "settings/body_control.h"
#include "settings/hue_picker.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace {

// The category's colour, a small square that opens the hue picker.
class CategorySwatch : public KitButton {
public:
    explicit CategorySwatch(const Category& category) : m_category(category)
    {
        setFixedSize(14, 14);
        setToolTip(QStringLiteral("Change colour"));
        setAccessibleName(QStringLiteral("Change colour"));
        setObjectName(QStringLiteral("swatch"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::fillRounded(painter, rect(), 3, categoryHue(m_category.hueIndex()).border);
    }

private:
    const Category& m_category;
};

} // namespace

CategoryRow::CategoryRow(Category& category, ModelContext& context, QWidget* parent)
    : RuledRow(parent), m_category(category), m_context(context), m_swatch(new CategorySwatch(category)),
      m_name(new SettingsField), m_repo(new SettingsCheck(QStringLiteral("REPO"))),
      m_count(new StyledLabel({}, GSFont::label, StyledLabel::role(&Palette::dim))),
      m_delete(new QuietButton(QStringLiteral("Delete"), GSFont::small, std::nullopt))
{
    auto* line = static_cast<QHBoxLayout*>(layout());
    line->addWidget(m_swatch);
    line->addWidget(m_name, 1);
    line->addWidget(m_repo);
    line->addWidget(m_count);
    line->addWidget(m_delete);
    m_name->setFrame(false);
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setObjectName(QStringLiteral("name"));
    m_repo->setToolTip(QStringLiteral("Projects in this category can be linked to a GitHub repository"));
    m_delete->setObjectName(QStringLiteral("delete"));

    connect(m_swatch, &KitButton::clicked, this, &CategoryRow::openHues);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_category.setName(text); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { (void)saveBench(m_context); });
    connect(m_repo, &QCheckBox::toggled, this, [this](bool on) { m_category.setLinksToGitHub(on); });
    connect(m_delete, &QuietButton::clicked, this, [this] {
        m_context.remove(&m_category);
        (void)saveBench(m_context);
    });
    refresh();
}

void CategoryRow::refresh()
{
    if (m_name->text() != m_category.name())
        m_name->setText(m_category.name());
    m_repo->setChecked(m_category.linksToGitHub());
    const qsizetype used = m_category.projects().size();
    m_count->setText(QString::number(used));
    m_count->setToolTip(QStringLiteral("%1 projects use this category").arg(used));
    m_count->setVisible(used > 0);
    m_delete->setVisible(used == 0);
    m_swatch->update();
}

void CategoryRow::openHues()
{
    auto* picker = new HuePicker(
        m_category.hueIndex(),
        [this](int hue) {
            m_category.setHueIndex(hue);
            (void)saveBench(m_context);
        },
        this);
    picker->move(m_swatch->mapToGlobal(QPoint(0, m_swatch->height() + 4)));
    picker->show();
}

#include "moc_category_row.cpp"
