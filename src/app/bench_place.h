#pragma once

#include "app/bench_section.h"
#include "app/bench_view.h"
#include "app/bench_window.h"
#include "app/tavrin_tab.h"
#include "app/window_memory.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class Defaults;

// The seven choices of a bench window that outlive it: the section, view and
// tab it shows, the board's category and the project page, changes view and
// planning project that were open. Each setter writes its value through,
// changed or not, to the plain settings key and to the window's record, and
// announces only a value that differs.
class BenchPlace : public QObject {
    Q_OBJECT

public:
    // View, tab and board category from what the window remembers (or, for a
    // window without a record, from what any window chose last); section and
    // project ids from the seed when there is one. Bad or missing values fall
    // back key by key.
    BenchPlace(Defaults& defaults, std::optional<WindowMemory> memory, const std::optional<BenchWindow::Seed>& seed,
               QObject* parent = nullptr);

    // The window's memory; none until the window bookkeeping attaches one.
    const std::optional<WindowMemory>& memory() const { return m_memory; }
    void setMemory(std::optional<WindowMemory> memory) { m_memory = std::move(memory); }
    // Writes all seven values into the window's record in one go; the plain
    // keys are left alone. Nothing without a memory.
    void rememberAll();

    BenchView benchView() const { return m_benchView; }
    void setBenchView(BenchView view);
    std::optional<QUuid> boardCategoryID() const { return m_boardCategoryID; }
    void setBoardCategoryID(std::optional<QUuid> id);
    BenchSection benchSection() const { return m_benchSection; }
    void setBenchSection(BenchSection section);
    TavrinTab tavrinTab() const { return m_tavrinTab; }
    void setTavrinTab(TavrinTab tab);
    std::optional<QUuid> openProjectID() const { return m_openProjectID; }
    void setOpenProjectID(std::optional<QUuid> id);
    std::optional<QUuid> changesProjectID() const { return m_changesProjectID; }
    void setChangesProjectID(std::optional<QUuid> id);
    std::optional<QUuid> planningProjectID() const { return m_planningProjectID; }
    void setPlanningProjectID(std::optional<QUuid> id);

Q_SIGNALS:
    void benchViewChanged();
    void boardCategoryIDChanged();
    void benchSectionChanged();
    void tavrinTabChanged();
    void openProjectIDChanged();
    void changesProjectIDChanged();
    void planningProjectIDChanged();

private:
    template <class T> void setRemembered(T& field, T value, void (BenchPlace::*changed)(), QStringView key);
    void restoreFromMemory(const std::optional<BenchWindow::Seed>& seed);
    // The remembered text for a key: from the window's record when the place
    // was made with one, else from the plain settings key. A value that is not
    // text counts as none.
    std::optional<QString> recall(QStringView key) const;
    // Writes one value through: the plain key (removed for none) and, with a
    // memory, the window's record.
    void remember(const std::optional<QString>& value, QStringView key);

    Defaults& m_defaults;
    std::optional<WindowMemory> m_memory;
    // Whether recall() reads the window's record or the plain keys, decided
    // once when the place is made.
    bool m_recallsRecord = false;

    BenchView m_benchView = BenchView::board;
    std::optional<QUuid> m_boardCategoryID;
    BenchSection m_benchSection = BenchSection::planning;
    TavrinTab m_tavrinTab = TavrinTab::packages;
    std::optional<QUuid> m_openProjectID;
    std::optional<QUuid> m_changesProjectID;
    std::optional<QUuid> m_planningProjectID;
};
