/*
 * Shows one web page inside a modal shell until the caller's test accepts an address. The
 * constructor does nearly all the work: it builds the header and the area, hands its hooks to the
 * engine, then either loads the start address or puts a message and a button in the view's place.
 * Done, the shell's dismissal, an accepted address and that button all leave through finish(),
 * which tells the caller once.
 */
#include "web/tavrin_web_sheet.h"

#include "ui/accent_button.h"
#include "ui/gs_font.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"
#include "web/page_escape.h"
#include "web/web_engine.h"

#include <QVBoxLayout>

TavrinWebSheet::TavrinWebSheet(const QString& title, const QUrl& start, IsDone isDone, std::function<void()> onFinish,
                   AddressOpener::Launch toDesktop, const WebEngine::RootCheck& runsAsRoot, QWidget* parent)
    : ModalShell(title, sheetWidth, [this] { finish(); }, parent), m_isDone(std::move(isDone)),
      m_onFinish(std::move(onFinish))
{
    setObjectName(QStringLiteral("webSheet"));
    auto* done = new QuietButton(QStringLiteral("Done"), GSFont::small);
    done->setObjectName(QStringLiteral("webSheetDone"));
    connect(done, &KitButton::clicked, this, &TavrinWebSheet::finish);
    setHeader(done);
    dismissOnEscapeFromPage(*this);

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("webSheetArea"));
    area->setFixedHeight(int(sheetHeight - 60));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    setContent(area);

    WebEngineView::Hooks hooks{
        .decide =
            [this](const WebEngineView::Navigation& navigation) {
                if (!m_isDone(navigation.url))
                    return WebEngineView::Verdict::allow;
                // The engine is still asking: the sheet may go only after.
                QMetaObject::invokeMethod(this, &TavrinWebSheet::finish, Qt::QueuedConnection);
                return WebEngineView::Verdict::cancel;
            },
        .changed =
            [this] {
                // The address the view reports is tested as well as the one it asks about. m_view
                // is null until make() has returned, and an empty address is never put to the
                // caller's test.
                if (m_view && !m_view->state().url.isEmpty() && m_isDone(m_view->state().url))
                    QMetaObject::invokeMethod(this, &TavrinWebSheet::finish, Qt::QueuedConnection);
            },
        .started = {},
        .failed = {}};
    auto made = WebEngine::make(runsAsRoot, WebEngineView::Store::own, std::move(hooks));
    if (!made) {
        auto* problem = new StyledLabel(made.error(), GSFont::body, StyledLabel::role(&Palette::dim));
        problem->setWrapping(0);
        problem->setAlignment(Qt::AlignCenter);
        column->addStretch(1);
        column->addWidget(problem);
        auto* outside = new AccentButton(QStringLiteral("Open in Browser"), GSFont::button, 14, 6, 6);
        outside->setObjectName(QStringLiteral("webSheetOutside"));
        // The handler keeps its own copy of `start`, as the constructor's reference may be gone by
        // the time of the click. The address is handed over first, because finish() may close the
        // sheet.
        connect(outside, &KitButton::clicked, this, [this, start, toDesktop = std::move(toDesktop)] {
            toDesktop(start);
            finish();
        });
        column->addSpacing(8);
        column->addWidget(outside, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return;
    }
    m_view = std::move(*made);
    column->addWidget(m_view->widget());
    m_view->load(start);
}

TavrinWebSheet::~TavrinWebSheet() = default;

QWidget* TavrinWebSheet::view() const
{
    return m_view ? m_view->widget() : nullptr;
}

// One accepted address can bring two calls, as both hooks queue one, and Done may be clicked
// before they run. The flag is set before the callback, so a call made from within it returns at
// once.
void TavrinWebSheet::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_onFinish();
}

#include "moc_tavrin_web_sheet.cpp"
