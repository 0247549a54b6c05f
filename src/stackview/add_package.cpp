/*
 * Builds the sheet for watching a package and redraws it from AddPackageState. Edits, picks and
 * clicks go to the state, and its changed signal runs showState, which brings the status, hits,
 * failure and add button up to date together. No widget is updated straight from an input handler.
 * The constructor has to create the content and the add button before its first showState call,
 * since that call uses them.
 */
#include "stackview/add_package.h"

#include "stack/registry_search.h"
#include "stackview/sheet_list.h"
#include "stackview/sheet_parts.h"
#include "stackview/sunk_choice.h"
#include "stackview/sunk_field.h"
#include "stackview/sunk_row.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QLineEdit>

// onDismiss is copied, not moved, because both the shell and the state's callback need it; onAdded
// has one user and is moved. On a successful add onAdded runs first, while the sheet has not yet
// been dismissed.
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
}

QWidget* AddPackage::makeContent()
{
    auto* content = new QWidget;
    auto* column = SheetParts::column(content);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QStringList titles;
    // Titles stay in step with the keys by position: a key such as npm is shown as NPM, while the
    // state is given the key.
    for (const QString& key : RegistrySearch::registries)
        titles.append(key.toUpper());
    m_registry = new SunkChoice(RegistrySearch::registries, titles, content);
    m_registry->setObjectName(QStringLiteral("addPackageRegistry"));
    m_registry->setAccessibleName(QStringLiteral("Registry"));
    connect(m_registry, &SunkChoice::chosen, this, [this](const QString& key) { m_state.setRegistry(key); });
    row->addWidget(m_registry);
    m_name = new SunkField(QStringLiteral("Package name"), content);
    m_name->field()->setObjectName(QStringLiteral("addPackageName"));
    // textEdited reports only the user's own edits, so text set on the field by code would not
    // reach the state.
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
    // The title shows the name that addTyped would add: typing " react " gives "Add react". With
    // nothing but blanks the name is empty and the button is hidden.
    m_add->setTitle(QStringLiteral("Add ") + name);
    m_add->setVisible(!name.isEmpty());
    // Return in the field stays live during an add; AccountAdd::start ignores a second add while
    // one is under way.
    m_add->setEnabled(!m_state.add().working());
}

void AddPackage::showHits()
{
    m_hits->setVisible(!m_state.hits().isEmpty());
    // The state also signals for keystrokes and for the start and end of an add, so the rows are
    // rebuilt only when the hits differ from those last shown.
    if (m_state.hits() != m_shownHits) {
        m_shownHits = m_state.hits();
        QList<QWidget*> rows;
        for (const RegistryHit& hit : m_shownHits) {
            auto* row = new SunkRow(SunkRow::Direction::vertical, 7);
            row->setAccessibleName(hit.name);
            row->items()->addWidget(SheetParts::entry(hit.name, row));
            if (!hit.summary.isEmpty())
                row->items()->addWidget(SheetParts::monoLabel(hit.summary, row));
            // The click handler keeps its own copy of the name, since hit refers to an element of
            // a list that a later search replaces.
            const QString name = hit.name;
            connect(row, &KitButton::clicked, this, [this, name] { m_state.addName(name); });
            rows.append(row);
        }
        m_hits->setRows(rows);
    }
    // Done on each change, outside the rebuild, so that rows kept from an earlier call are also
    // disabled during an add and enabled after it.
    for (QWidget* row : m_hits->rows())
        row->setEnabled(!m_state.add().working());
}

#include "moc_add_package.cpp"
