#include "settings/settings_page.h"

#include "ui/hairline.h"

#include <QVBoxLayout>

namespace {

constexpr int pageMargin = 22;
constexpr int pageSpacing = 22;

} // namespace

SettingsPage::SettingsPage(QWidget* parent) : QuietScroll(parent)
{
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    m_column->setSpacing(pageSpacing);
    m_column->addStretch(1);
    setContent(content);
}

void SettingsPage::addSection(QWidget* section)
{
    m_column->insertWidget(m_column->count() - 1, section);
}

void SettingsPage::addRule()
{
    addSection(new Hairline(Qt::Horizontal));
}

#include "moc_settings_page.cpp"
