#include "stackview/add_package.h"

#include "stack/registry_search.h"
#include "stackview/sheet_list.h"
#include "stackview/sheet_parts.h"
#include "stackview/sunk_field.h"
#include "stackview/sunk_row.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>

AddPackage::AddPackage(AccountEnvironment environment, AddPackageState::Search search, std::function<void()> onDismiss,
                       std::function<void()> onAdded, QWidget* parent)
    : ModalShell(QStringLiteral("Watch a package"), 520, onDismiss, parent),
      m_state(std::move(environment), search, [onDismiss, onAdded = std::move(onAdded)] {
          onAdded();
          onDismiss();
      })
{
    setObjectName(QStringLiteral("addPackageSheet"));
    setContent(makeContent());
    m_add = SheetParts::button(QString());
    m_add->setObjectName(QStringLiteral("addPackageAdd"));
    connect(m_add, &KitButton::clicked, this, [this] { m_state.addTyped(); });
    footer()->addWidget(m_add);
    footer()->addStretch(1);
    OutlineButton* cancel = SheetParts::button(QStringLiteral("Cancel"));
    connect(cancel, &KitButton::clicked, this, &ModalShell::dismiss);
    footer()->addWidget(cancel);
    connect(&m_state, &AddPackageState::changed, this, &AddPackage::showState);
    showState();
    applyLook();
}

bool AddPackage::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        applyLook();
    return ModalShell::event(event);
}

void AddPackage::applyLook()
{
    m_registry->setFont(styled(SheetParts::entryStyle).font());
    m_registry->setFixedWidth(int(130 * look().textScale));
}

QWidget* AddPackage::makeContent()
{
    auto* content = new QWidget;
    auto* column = SheetParts::column(content);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_registry = new QComboBox(content);
    m_registry->setObjectName(QStringLiteral("addPackageRegistry"));
    m_registry->setAccessibleName(QStringLiteral("Registry"));
    for (const QString& key : RegistrySearch::registries)
        m_registry->addItem(key.toUpper(), key);
    connect(m_registry, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_state.setRegistry(m_registry->itemData(index).toString()); });
    row->addWidget(m_registry);
    m_name = new SunkField(QStringLiteral("Package name"), content);
    m_name->field()->setObjectName(QStringLiteral("addPackageName"));
    connect(m_name->field(), &QLineEdit::textEdited, this, [this](const QString& text) { m_state.setQuery(text); });
    connect(m_name->field(), &QLineEdit::returnPressed, this, [this] { m_state.addTyped(); });
    row->addWidget(m_name, 1);
    column->addLayout(row);

    m_status = SheetParts::note(content);
    m_status->setObjectName(QStringLiteral("addPackageStatus"));
    column->addWidget(m_status);
    m_hits = new SheetList(260, content);
    m_hits->setObjectName(QStringLiteral("addPackageHits"));
    column->addWidget(m_hits);
    m_failure = SheetParts::failure(content);
    column->addWidget(m_failure);
    return content;
}

void AddPackage::showState()
{
    m_status->setText(m_state.statusText());
    m_status->setVisible(m_state.status() != AddPackageState::Status::none);
    showHits();
    SheetParts::showFailure(*m_failure, m_state.add());
    const QString name = m_state.trimmedQuery();
    m_add->setTitle(QStringLiteral("Add ") + name);
    m_add->setVisible(!name.isEmpty());
    m_add->setEnabled(!m_state.add().working());
}

void AddPackage::showHits()
{
    m_hits->setVisible(!m_state.hits().isEmpty());
    if (m_state.hits() != m_shownHits) {
        m_shownHits = m_state.hits();
        QList<QWidget*> rows;
        for (const RegistryHit& hit : m_shownHits) {
            auto* row = new SunkRow(SunkRow::Direction::vertical, 7);
            row->setAccessibleName(hit.name);
            row->items()->addWidget(SheetParts::entry(hit.name, row));
            if (!hit.summary.isEmpty())
                row->items()->addWidget(SheetParts::monoLabel(hit.summary, row));
            const QString name = hit.name;
            connect(row, &KitButton::clicked, this, [this, name] { m_state.addName(name); });
            rows.append(row);
        }
        m_hits->setRows(rows);
    }
    for (QWidget* row : m_hits->rows())
        row->setEnabled(!m_state.add().working());
}
