#pragma once

#include "screenkit/address_opener.h"
#include "stackview/briefing_ask.h"
#include "stackview/briefing_content.h"
#include "ui/kit_widget.h"

class ModelContext;
class QVBoxLayout;
class StyledLabel;

// What changes across one version jump of one package, from the cached
// release briefings: a header with how many of the jump's releases published
// notes, then their breaking, deprecated and notable items with a migration
// guide, or why there is nothing to list, or, with no briefing cached for the
// jump, the offer to ask for one. It follows the cache as it changes and
// writes nothing to it; links from the briefings open only as web pages.
class BriefingView : public KitWidget {
    Q_OBJECT
public:
    struct Jump {
        QString packageName;
        QString registry;
        std::optional<QString> from;
        QString to;
    };

    BriefingView(AccountEnvironment environment, ModelContext& caches, AddressOpener::Launch openLink, Jump jump,
                 QWidget* parent = nullptr);

    const BriefingContent& content() const { return m_content; }
    BriefingAsk& ask() { return m_ask; }

private:
    void rebuild();
    QWidget* makeBody();
    QWidget* makeSection(const QString& label, QColor (*colour)(const Look&), const QList<BriefingContent::Entry>& entries);
    QWidget* makeCard(const BriefingContent::Entry& entry);
    QWidget* makeEmptyState();
    void open(const QString& link) const;

    ModelContext& m_caches;
    AddressOpener::Launch m_openLink;
    Jump m_jump;
    BriefingAsk m_ask;
    BriefingContent m_content;
    StyledLabel* m_count = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    // The pen had the keyboard when pressed; it gets it back when it returns.
    bool m_askHadKeyboard = false;
};
