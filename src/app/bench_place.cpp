#include "app/bench_place.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/uuid_text.h"

namespace {

// The text a remembered field is written as; none removes the key.
template <RawTextEnum E> std::optional<QString> storedForm(E value)
{
    return rawText(value);
}

std::optional<QString> storedForm(const std::optional<QUuid>& id)
{
    return id ? std::optional(uuidText(*id)) : std::nullopt;
}

template <RawTextEnum E> std::optional<E> recalledCase(const std::optional<QString>& text)
{
    return text ? fromRawText<E>(*text) : std::nullopt;
}

std::optional<QUuid> recalledId(const std::optional<QString>& text)
{
    return text ? parseUuid(*text) : std::nullopt;
}

} // namespace

BenchPlace::BenchPlace(Defaults& defaults, std::optional<WindowMemory> memory,
                       const std::optional<BenchWindow::Seed>& seed, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_memory(std::move(memory))
{
    restoreFromMemory(seed);
}

void BenchPlace::restoreFromMemory(const std::optional<BenchWindow::Seed>& seed)
{
    m_recallsRecord = m_memory && m_memory->read().has_value();

    // View, tab and board category are taken as they are, without writing back.
    m_benchView = recalledCase<BenchView>(recall(DefaultsKeys::benchView))
                      .value_or(m_defaults.boolValue(DefaultsKeys::isListView).value_or(DefaultsKeys::isListViewAbsent)
                                    ? BenchView::list
                                    : BenchView::board);
    m_tavrinTab = recalledCase<TavrinTab>(recall(DefaultsKeys::tavrinTab)).value_or(TavrinTab::packages);
    m_boardCategoryID = recalledId(recall(DefaultsKeys::boardCategoryID));

    // The project ids go through their setters, so what was used is remembered
    // again (a malformed id is removed).
    if (seed) {
        m_benchSection = seed->section;
        setOpenProjectID(seed->project);
        setChangesProjectID(std::nullopt);
        setPlanningProjectID(std::nullopt);
    } else {
        m_benchSection =
            recalledCase<BenchSection>(recall(DefaultsKeys::benchSection)).value_or(BenchSection::planning);
        setOpenProjectID(recalledId(recall(DefaultsKeys::openProjectID)));
        setChangesProjectID(recalledId(recall(DefaultsKeys::changesProjectID)));
        setPlanningProjectID(recalledId(recall(DefaultsKeys::planningProjectID)));
    }
    rememberAll();
}

std::optional<QString> BenchPlace::recall(QStringView key) const
{
    if (!m_recallsRecord)
        return m_defaults.stringValue(key);
    const std::optional<QJsonObject> record = m_memory ? m_memory->read() : std::nullopt;
    const QJsonValue value = record ? record->value(key) : QJsonValue();
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void BenchPlace::remember(const std::optional<QString>& value, QStringView key)
{
    if (value)
        m_defaults.setString(key, *value);
    else
        m_defaults.remove(key);
    if (m_memory)
        m_memory->store({{key.toString(), value ? std::optional<QJsonValue>(*value) : std::nullopt}});
}

void BenchPlace::rememberAll()
{
    if (!m_memory)
        return;
    QList<WindowMemory::Change> changes;
    const auto add = [&changes](QStringView key, const std::optional<QString>& value) {
        changes.append({key.toString(), value ? std::optional<QJsonValue>(*value) : std::nullopt});
    };
    add(DefaultsKeys::benchView, storedForm(m_benchView));
    add(DefaultsKeys::boardCategoryID, storedForm(m_boardCategoryID));
    add(DefaultsKeys::benchSection, storedForm(m_benchSection));
    add(DefaultsKeys::tavrinTab, storedForm(m_tavrinTab));
    add(DefaultsKeys::openProjectID, storedForm(m_openProjectID));
    add(DefaultsKeys::changesProjectID, storedForm(m_changesProjectID));
    add(DefaultsKeys::planningProjectID, storedForm(m_planningProjectID));
    m_memory->store(changes);
}

template <class T> void BenchPlace::setRemembered(T& field, T value, void (BenchPlace::*changed)(), QStringView key)
{
    const bool differs = !(field == value);
    field = std::move(value);
    remember(storedForm(field), key);
    if (differs)
        Q_EMIT(this->*changed)();
}

void BenchPlace::setBenchView(BenchView view)
{
    setRemembered(m_benchView, view, &BenchPlace::benchViewChanged, DefaultsKeys::benchView);
}

void BenchPlace::setBoardCategoryID(std::optional<QUuid> id)
{
    setRemembered(m_boardCategoryID, id, &BenchPlace::boardCategoryIDChanged, DefaultsKeys::boardCategoryID);
}

void BenchPlace::setBenchSection(BenchSection section)
{
    setRemembered(m_benchSection, section, &BenchPlace::benchSectionChanged, DefaultsKeys::benchSection);
}

void BenchPlace::setTavrinTab(TavrinTab tab)
{
    setRemembered(m_tavrinTab, tab, &BenchPlace::tavrinTabChanged, DefaultsKeys::tavrinTab);
}

void BenchPlace::setOpenProjectID(std::optional<QUuid> id)
{
    setRemembered(m_openProjectID, id, &BenchPlace::openProjectIDChanged, DefaultsKeys::openProjectID);
}

void BenchPlace::setChangesProjectID(std::optional<QUuid> id)
{
    setRemembered(m_changesProjectID, id, &BenchPlace::changesProjectIDChanged, DefaultsKeys::changesProjectID);
}

void BenchPlace::setPlanningProjectID(std::optional<QUuid> id)
{
    setRemembered(m_planningProjectID, id, &BenchPlace::planningProjectIDChanged, DefaultsKeys::planningProjectID);
}

#include "moc_bench_place.cpp"
