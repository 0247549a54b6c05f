/*
 * Draws one row per file kind and turns its buttons into calls on DefaultOpeners. A click runs the
 * action, and finish() takes the result, shows or clears the failure line and has refresh()
 * rebuild the rows from the desktop's current answers. No row keeps state of its own, so what is
 * on screen after an action comes from the desktop and not from what the click asked for.
 */
#include "settings/files_section.h"

#include "platform/default_apps.h"
#include "platform/home_shortened.h"
#include "settings/new_button.h"
#include "settings/ruled_list.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "ui/quiet_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QWidget* kindNames(const FileKind& kind)
{
    auto* names = new QWidget;
    auto* column = new QVBoxLayout(names);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new StyledLabel(kind.name, GSFont::body, StyledLabel::role(&Palette::ink)));
    QStringList extensions;
    for (const QString& extension : kind.extensions)
        extensions.append(u'.' + extension);
    column->addWidget(
        new StyledLabel(extensions.join(QStringLiteral("  ")), GSFont::label, StyledLabel::role(&Palette::dim)));
    names->setToolTip(kind.note.value_or(QString()));
    return names;
}

} // namespace

FilesSection::FilesSection(DefaultOpeners openers, QString executable, QWidget* parent)
    : QWidget(parent), m_openers(std::move(openers)), m_useForAll(new NewButton(QStringLiteral("USE FOR ALL"))),
      m_failure(SettingsText::note({}, StyledLabel::role(&Palette::danger))), m_list(new RuledList)
{
    setObjectName(QStringLiteral("files-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->addWidget(new SectionHeading(QStringLiteral("OPEN WITH TAVRIN")));
    head->addStretch(1);
    head->addWidget(m_useForAll);
    column->addLayout(head);
    column->addWidget(SettingsText::note(
        QStringLiteral("Double-click a file of these kinds and it opens here. One in a repository opens in Code, in "
                       "its checkout; any other opens in a window of its own. Ctrl+O opens any file at all.")));
    // A copy that is not the installed one says where it is: the kinds given
    // to Tavrin open in whichever copy the desktop entry starts.
    if (!executable.startsWith(QStringLiteral("/usr/"))) {
        column->addWidget(SettingsText::note(QStringLiteral("This copy of Tavrin is at %1. Files you make it the app "
                                                            "for will open in the copy Tavrin's desktop entry starts.")
                                                 .arg(homeShortened(executable)),
                                             StyledLabel::role(&Palette::ink2)));
    }
    column->addWidget(m_failure);
    column->addWidget(m_list);

    // Kinds that already open here are left out, so their types are not set again. The list is
    // worked out at the click, not when the rows were drawn.
    connect(m_useForAll, &NewButton::clicked, this, [this] {
        QList<FileKind> kinds;
        for (const FileKind& kind : FileKind::all())
            if (!m_openers.opensHere(kind))
                kinds.append(kind);
        finish(m_openers.makeDefault(kinds));
    });
    // The failure line is hidden until an action fails. refresh() does not touch it, so finish()
    // is the one place that changes it later.
    m_failure->hide();
    refresh();
}

// Takes the message of a failed action, or nothing, which clears an earlier one. The rows are
// rebuilt in both cases, because an action goes on past a refused type and may have changed
// others.
void FilesSection::finish(std::optional<QString> failure)
{
    m_failure->setText(failure.value_or(QString()));
    m_failure->setVisible(failure.has_value());
    refresh();
}

void FilesSection::refresh()
{
    m_list->clear();
    bool all = true;
    for (const FileKind& kind : FileKind::all()) {
        m_list->addRow(rowFor(kind));
        // Once one kind opens elsewhere, the rest are not asked again for this flag. The button
        // for all kinds is hidden when every kind opens here.
        all = all && m_openers.opensHere(kind);
    }
    m_useForAll->setVisible(!all);
}

QWidget* FilesSection::rowFor(const FileKind& kind)
{
    auto* row = new RuledRow;
    // The cast is not checked at run time: it relies on RuledRow having a QHBoxLayout as its
    // layout.
    auto* line = static_cast<QHBoxLayout*>(row->layout());
    line->addWidget(kindNames(kind));
    line->addStretch(1);
    if (m_openers.opensHere(kind)) {
        line->addWidget(new StyledLabel(QStringLiteral("TAVRIN"), GSFont::label, StyledLabel::role(&Palette::accent)));
        // Without a single former application that is still installed there is no way back to
        // offer, and the row ends at the label.
        if (const std::optional<QString> former = m_openers.formerApp(kind)) {
            auto* back =
                new QuietButton(QStringLiteral("Back to %1").arg(DefaultApps::displayName(*former)), GSFont::small);
            connect(back, &QuietButton::clicked, this,
                    [this, kind, app = *former] { finish(m_openers.giveBack(kind, app)); });
            line->addWidget(back);
        }
    } else {
        line->addWidget(new StyledLabel(m_openers.currentApp(kind), GSFont::small, StyledLabel::role(&Palette::dim)));
        auto* use = new NewButton(QStringLiteral("USE TAVRIN"));
        use->setToolTip(kind.note.value_or(QString()));
        connect(use, &NewButton::clicked, this, [this, kind] { finish(m_openers.makeDefault({kind})); });
        line->addWidget(use);
    }
    return row;
}

#include "moc_files_section.cpp"
