/*
 * Builds the sheet for watching a catalog platform and redraws it from AddServiceState. Typing
 * changes the state's filter, a click or Return starts an add, and both come back through the
 * changed signal to showState. That method compares the filtered platforms with those last shown,
 * rebuilds the rows if they differ, and then sets what is visible, enabled or reported as failed.
 * The content must exist before the constructor's own showState call.
 */
#include "stackview/add_service.h"

#include "stackview/sheet_list.h"
#include "stackview/sheet_parts.h"
#include "stackview/sunk_field.h"
#include "stackview/sunk_row.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QLineEdit>

// The shell and the state each get a copy of onDismiss, so a successful add can close the sheet
// without going through the shell.
AddService::AddService(AccountEnvironment environment, QList<ServiceDef> catalog, std::function<void()> onDismiss,
                       QWidget* parent)
    : ModalShell(QStringLiteral("Watch a platform"), 480, onDismiss, parent),
      m_state(std::move(environment), std::move(catalog), onDismiss)
{
    setObjectName(QStringLiteral("addServiceSheet"));
    setContent(makeContent());
    footer()->addStretch(1);
    OutlineButton* cancel = SheetParts::button(QStringLiteral("Cancel"));
    connect(cancel, &KitButton::clicked, this, &ModalShell::dismiss);
    footer()->addWidget(cancel);
    connect(&m_state, &AddServiceState::changed, this, &AddService::showState);
    showState();
}

QWidget* AddService::makeContent()
{
    auto* content = new QWidget;
    auto* column = SheetParts::column(content);
    m_filter = new SunkField(QStringLiteral("Find a platform"), content);
    m_filter->field()->setObjectName(QStringLiteral("addServiceFilter"));
    connect(m_filter->field(), &QLineEdit::textEdited, this, [this](const QString& text) { m_state.setQuery(text); });
    column->addWidget(m_filter);
    m_platforms = new SheetList(280, content);
    m_platforms->setObjectName(QStringLiteral("addServicePlatforms"));
    // The filter field has to be created before this, since the list is tied to its line edit.
    m_platforms->continueFrom(*m_filter->field());
    connect(m_filter->field(), &QLineEdit::returnPressed, this, [this] { m_state.addOnlyMatch(); });
    column->addWidget(m_platforms);
    m_nothing = SheetParts::note(content);
    // The note's text never changes after this; showState only shows or hides it.
    m_nothing->setText(
        QStringLiteral("Nothing matches. Tavrin's catalogue is fixed — a platform not in it cannot be watched."));
    column->addWidget(m_nothing);
    m_failure = SheetParts::failure(content);
    column->addWidget(m_failure);
    return content;
}

void AddService::showState()
{
    const QList<ServiceDef> platforms = m_state.filtered();
    // List and note are judged from the same filtered result, so exactly one of them is set
    // visible.
    m_platforms->setVisible(!platforms.isEmpty());
    m_nothing->setVisible(platforms.isEmpty());
    // m_shown starts empty, so the first call builds the rows of any catalog that has platforms.
    // Later calls keep the widgets unless the filter leaves a different list, for example when
    // only an add has started or ended.
    if (platforms != m_shown) {
        m_shown = platforms;
        QList<QWidget*> rows;
        for (const ServiceDef& platform : platforms) {
            auto* row = new SunkRow(SunkRow::Direction::horizontal, 8);
            row->setAccessibleName(platform.name);
            row->items()->addWidget(SheetParts::entry(platform.name, row), 1);
            if (!platform.statusPage)
                row->items()->addWidget(SheetParts::monoLabel(QStringLiteral("server-read"), row));
            // The handler captures the platform by value, because the list it comes from is local
            // to this call.
            connect(row, &KitButton::clicked, this, [this, platform] { m_state.addPlatform(platform); });
            rows.append(row);
        }
        m_platforms->setRows(rows);
    }
    // Covers kept and newly built rows alike, so a row created by filtering during an add starts
    // out disabled too.
    for (QWidget* row : m_platforms->rows())
        row->setEnabled(!m_state.add().working());
    SheetParts::showFailure(*m_failure, m_state.add());
}

#include "moc_add_service.cpp"
