#include "code/workspace/code_workspace.h"

#include "code/workspace/file_path.h"
#include "code/workspace/text_file.h"
#include "text/conflict_region.h"

bool CodeWorkspace::save(OpenFile* tab)
{
    if (!tab)
        tab = m_openTabs.selectedTab();
    if (!tab || !tab->document().isDirty || !m_checkout)
        return true;
    const std::optional<QString> text = tab->editor().text();
    if (!text)
        return true;
    CodeDocument document = tab->document();
    // A file that cannot be edited here is never written over.
    if (document.unreadable)
        return false;
    if (document.outside && document.outside->stage.holdsSaving())
        return false;

    // The file must still be what the tab loaded. A record of a deleted file
    // lets saving put it back, but only while nothing is there.
    const DiskRead current = readDisk(document.path);
    const bool puttingBack =
        document.outside && document.outside->stage.kind == OutsideChange::Stage::Kind::deleted && !current.exists;
    if (!puttingBack) {
        const std::optional<QString> now = current.text ? std::optional(current.text->text) : std::optional<QString>();
        if (current.exists != document.disk.has_value() || now != document.disk) {
            const std::optional<CodeFile> entry = fileEntry(document.path);
            tab->noteOutsideChange(entry ? entry->workID : std::nullopt, m_timing.now());
            return false;
        }
    }

    const std::optional<TextFile::Encoded> encoded = TextFile::encode(*text, document.lineEndings, document.encoding);
    if (!encoded) {
        setProblem(document.path + QStringLiteral(" is Latin-1 text, and something typed here has no Latin-1 form. "
                                                  "Nothing was saved."));
        return false;
    }
    // Links are followed, so saving writes where a link leads and the link
    // stays, but never outside the checkout.
    const std::optional<QByteArray> target = diskPath(document.path);
    if (!target) {
        setProblem(QStringLiteral("Could not save ") + document.path + QStringLiteral(": ") + outsideMessage);
        return false;
    }
    if (const auto written = TextFile::write(*target, encoded->bytes); !written) {
        setProblem(QStringLiteral("Could not save ") + document.path + QStringLiteral(": ") + written.error());
        return false;
    }

    document.disk = *text;
    document.lineEndings = encoded->lineEndings;
    document.isDirty = false;
    document.outside.reset();
    tab->setDocument(document);
    m_openTabs.discardDraft(tab);
    m_languageTools.notifySaved(tab);
    m_checkoutScan.rescan();
    return true;
}

std::optional<int> CodeWorkspace::saveTab(const QString& path)
{
    if (OpenFile* open = m_openTabs.tab(path)) {
        if (!save(open))
            return std::nullopt;
        return open->conflictCount();
    }
    if (!m_checkout)
        return 0;
    const DiskRead current = readDisk(path);
    return current.text ? int(ConflictRegion::find(current.text->text).size()) : 0;
}
