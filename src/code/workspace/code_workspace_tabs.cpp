#include "code/workspace/code_workspace.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// The stored tabs of every checkout; anything else reads as none.
QJsonObject storedTabs(const Defaults& defaults)
{
    return QJsonDocument::fromJson(defaults.dataValue(DefaultsKeys::codeTabs).value_or(QByteArray())).object();
}

// The texts of a stored list; a list with anything else in it counts as none.
QStringList storedTexts(const QJsonValue& value)
{
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return {};
        texts.append(element.toString());
    }
    return texts;
}

} // namespace

void CodeWorkspace::storeTabs()
{
    if (!m_checkout)
        return;
    QJsonArray paths;
    QJsonArray previews;
    for (const OpenFile* each : std::as_const(m_tabs)) {
        paths.append(each->path());
        if (each->isPreview())
            previews.append(each->path());
    }
    QJsonObject all = storedTabs(m_defaults);
    all.insert(*m_checkout, QJsonObject{{QStringLiteral("paths"), paths},
                                        {QStringLiteral("previews"), previews},
                                        {QStringLiteral("active"), m_selectedPath.value_or(QString())}});
    m_defaults.setData(DefaultsKeys::codeTabs, QJsonDocument(all).toJson(QJsonDocument::Compact));
}

void CodeWorkspace::restoreTabs()
{
    if (!m_checkout)
        return;
    // Everything is read before the first open, which stores the tabs anew.
    const QJsonValue entry = storedTabs(m_defaults).value(*m_checkout);
    const QJsonObject stored = entry.toObject();
    QStringList paths = storedTexts(stored.value(QStringLiteral("paths")));
    const QStringList previewList = storedTexts(stored.value(QStringLiteral("previews")));
    const QSet<QString> previews(previewList.cbegin(), previewList.cend());
    const QJsonValue active = stored.value(QStringLiteral("active"));
    const QStringList draftList = m_drafts.loadAll(*m_checkout);
    const QSet<QString> drafted(draftList.cbegin(), draftList.cend());

    QStringList extra;
    for (const QString& path : drafted)
        if (!paths.contains(path))
            extra.append(path);
    std::sort(extra.begin(), extra.end());
    paths += extra;

    for (const QString& path : std::as_const(paths)) {
        if (!fileEntry(path))
            continue;
        const bool preview = previews.contains(path) && !drafted.contains(path);
        open(path, preview ? TabKind::preview : TabKind::kept);
        if (drafted.contains(path))
            if (OpenFile* restored = tab(path))
                restoreDraft(restored);
    }
    if (entry.isObject() && active.isString())
        if (OpenFile* selected = tab(active.toString()))
            select(selected);
    if (const QList<CodeFile> changed = m_checkoutScan.changedFiles(); m_tabs.isEmpty() && !changed.isEmpty()) {
        const auto unseen = std::ranges::find_if(changed, [this](const CodeFile& file) { return isUnseen(file); });
        open((unseen != changed.cend() ? *unseen : changed.first()).path, TabKind::preview);
    }
}

void CodeWorkspace::closeTab(OpenFile* tab)
{
    const qsizetype index = m_tabs.indexOf(tab);
    if (index < 0)
        return;
    closeInLanguageServer(tab);
    m_tabs.removeAt(index);
    m_closedPaths.removeAll(tab->path());
    m_closedPaths.append(tab->path());
    if (m_closedPaths.size() > closedLimit)
        m_closedPaths.removeFirst();
    const bool wasSelected = m_selectedPath == tab->path();
    tab->deleteLater();
    Q_EMIT tabsChanged();
    if (wasSelected && !m_tabs.isEmpty()) {
        select(m_tabs.at(std::min(index, m_tabs.size() - 1)));
        return;
    }
    if (wasSelected)
        setSelectedPath(std::nullopt);
    shareActiveFile();
    storeTabs();
}

void CodeWorkspace::reopenClosedTab()
{
    while (!m_closedPaths.isEmpty()) {
        const QString path = m_closedPaths.takeLast();
        if (fileEntry(path)) {
            open(path, TabKind::kept);
            return;
        }
    }
}
