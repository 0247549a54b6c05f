/*
 * Builds the browser sheet around one WebPage at a time and keeps the controls in step with it.
 * The widgets are made once, and their handlers look m_page up when they run, so makePage() can
 * swap the page beneath them. Each swap and each changed() signal ends in follow(), which copies
 * the page's state into the labels and buttons. Size takes a path of its own: resizes and changes
 * of the text scale go to fit(). Closing is left to the caller's m_close.
 */
#include "web/web_modal.h"

#include "platform/desktop_opening.h"
#include "ui/accent_button.h"
#include "ui/glyph_button.h"
#include "ui/gs_font.h"
#include "ui/kit_button.h"
#include "ui/look_scope.h"
#include "ui/palette_ground.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"
#include "web/page_escape.h"
#include "web/web_page.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr QChar backGlyph(0xF053);
constexpr QChar forwardGlyph(0xF054);
constexpr QChar reloadGlyph(0xF01E);

} // namespace

// The shell is given a lambda that calls m_close, not `close` itself, which is moved into the
// member after the base is built. The lambda reads the member only when it runs.
WebModal::WebModal(const QUrl& url, OutsideLinks& outside, std::function<void()> close,
                           WebEngine::RootCheck runsAsRoot, QWidget* parent)
    : ModalShell(QString(), narrowest, [this] { m_close(); }, parent), m_outside(outside), m_close(std::move(close)),
      m_runsAsRoot(std::move(runsAsRoot))
{
    setObjectName(QStringLiteral("browserSheet"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeToolbar());
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("browserArea"));
    auto* area = new QGridLayout(m_area);
    area->setContentsMargins(0, 0, 0, 0);
    // The failure panel shares the grid's one cell with the page's view, so it covers the view
    // when shown and neither moves the other.
    m_failure = makeFailurePanel();
    area->addWidget(m_failure, 0, 0);
    column->addWidget(m_area);
    setContent(content);

    m_loading = new StyledLabel(QStringLiteral("Loading…"), GSFont::small, StyledLabel::role(&Palette::dim));
    footer()->addWidget(m_loading);
    m_noBrowser = new StyledLabel(QStringLiteral("No browser could be started on this computer."), GSFont::small,
                                  StyledLabel::role(&Palette::danger));
    m_noBrowser->setObjectName(QStringLiteral("noBrowser"));
    m_noBrowser->hide();
    footer()->addWidget(m_noBrowser);
    m_copy = new QuietButton(QStringLiteral("Copy Address"), GSFont::small);
    m_copy->setObjectName(QStringLiteral("copyAddress"));
    m_copy->hide();
    // The address is read at the click, so it is the page's current one. The message label is
    // reused to confirm the copy, which is why openInBrowser() sets its text again on a later
    // failure.
    connect(m_copy, &KitButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_page->url().toString());
        m_noBrowser->setText(QStringLiteral("The address is copied: paste it where it can be opened."));
    });
    footer()->addWidget(m_copy);
    footer()->addStretch(1);
    auto* openOutside = new QuietButton(QStringLiteral("Open in Browser"), GSFont::small);
    openOutside->setObjectName(QStringLiteral("openInBrowser"));
    connect(openOutside, &KitButton::clicked, this, &WebModal::openInBrowser);
    footer()->addWidget(openOutside);
    auto* done = new AccentButton(QStringLiteral("Done"), GSFont::button, 14, 6, 6);
    done->setObjectName(QStringLiteral("browserDone"));
    connect(done, &KitButton::clicked, this, [this] { m_close(); });
    footer()->addWidget(done);

    auto* back = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this);
    // The shortcuts work while the focus is on the sheet or a widget inside it, and leave the same
    // keys alone elsewhere in the window.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { m_page->back(); });
    auto* forward = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight), this);
    forward->setContext(Qt::WidgetWithChildrenShortcut);
    connect(forward, &QShortcut::activated, this, [this] { m_page->forward(); });

    dismissOnEscapeFromPage(*this);
    // This comes last because makePage() runs follow(), which writes to the toolbar, the failure
    // panel and the loading label without checking that they exist.
    makePage(url);
}

// Defined here, where WebPage is a complete type: the header only declares it, and the unique_ptr
// needs the full type to delete it.
WebModal::~WebModal() = default;

// Gives the width before the text scale, hence the division. With 1096 available at scale 1.25,
// (1096 - 96) / 1.25 = 800; with 500 at scale 1, 404 is raised to 480.
double WebModal::cardWidthFor(double available, double scale)
{
    return std::max((available - 2 * sideRoom) / scale, narrowest);
}

// Gives the height in the sheet's own pixels, so here the scale multiplies what the frame takes.
// With 900 available at scale 1.25, 900 - 325 = 575; with 400 at scale 1, 140 is raised to 240.
double WebModal::pageHeightFor(double available, double scale)
{
    return std::max(available - chromeHeight * scale, lowestPage);
}

QWidget* WebModal::makeToolbar()
{
    auto* bar = new PaletteGround(&Palette::col);
    bar->setObjectName(QStringLiteral("browserToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(4);
    auto* back = new GlyphButton(backGlyph, 11, QSize(26, 24), &Palette::ink2, QStringLiteral("Back"), bar);
    back->setToolTip(back->accessibleName());
    // Back, Forward and Reload need no check for a view: WebPage ignores these calls when it has
    // none.
    connect(back, &KitButton::clicked, this, [this] { m_page->back(); });
    auto* forward = new GlyphButton(forwardGlyph, 11, QSize(26, 24), &Palette::ink2, QStringLiteral("Forward"), bar);
    forward->setToolTip(forward->accessibleName());
    connect(forward, &KitButton::clicked, this, [this] { m_page->forward(); });
    auto* reload = new GlyphButton(reloadGlyph, 11, QSize(26, 24), &Palette::ink2, QStringLiteral("Reload"), bar);
    reload->setToolTip(reload->accessibleName());
    connect(reload, &KitButton::clicked, this, [this] { m_page->retry(); });
    m_back = back;
    m_forward = forward;
    row->addWidget(back);
    row->addWidget(forward);
    row->addWidget(reload);
    row->addSpacing(8);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_title = new StyledLabel(QString(), GSFont::strong, StyledLabel::role(&Palette::ink));
    m_title->setElide(Qt::ElideRight);
    m_address = new StyledLabel(QString(), GSFont::monoSmall, StyledLabel::role(&Palette::dim));
    m_address->setElide(Qt::ElideMiddle);
    lines->addWidget(m_title);
    lines->addWidget(m_address);
    // The title and address take all the width the buttons leave, and are cut with an ellipsis
    // when it is too little: the title at its end, the address in its middle, so both ends of it
    // stay readable.
    row->addLayout(lines, 1);
    return bar;
}

QWidget* WebModal::makeFailurePanel()
{
    auto* panel = new PaletteGround(&Palette::sunk);
    panel->setObjectName(QStringLiteral("browserFailure"));
    auto* column = new QVBoxLayout(panel);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(8);
    auto* heading =
        new StyledLabel(QStringLiteral("This page didn't load"), GSFont::strong, StyledLabel::role(&Palette::ink));
    heading->setAlignment(Qt::AlignCenter);
    m_problem = new StyledLabel(QString(), GSFont::body, StyledLabel::role(&Palette::dim));
    m_problem->setAlignment(Qt::AlignCenter);
    m_problem->setWrapping(0);
    m_problem->setMaximumWidth(520);
    m_again = new AccentButton(QStringLiteral("Try again"), GSFont::button, 14, 6, 6);
    m_again->setObjectName(QStringLiteral("browserAgain"));
    // Without an engine no second try can load the page: the desktop's
    // browser can.
    connect(m_again, &KitButton::clicked, this, [this] {
        // This test must match the one in follow() that picks the button's label, or the button
        // would do something other than it says.
        if (m_page->view())
            m_page->retry();
        else
            openInBrowser();
    });
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addWidget(m_problem, 0, Qt::AlignHCenter);
    column->addWidget(m_again, 0, Qt::AlignHCenter);
    panel->hide();
    return panel;
}

// Makes the first page and every replacement. It may be called from the old page's leave callback,
// so that page cannot be deleted on the spot.
void WebModal::makePage(const QUrl& url)
{
    // The page that gives way is still in its own call when it does.
    if (m_page) {
        // The old page lives on until the event loop deletes it. Cut off first, it can no longer
        // make follow() run for a page that is not its own.
        m_page->disconnect(this);
        m_page.release()->deleteLater();
    }
    m_page = std::make_unique<WebPage>(url, m_outside, m_runsAsRoot);
    // A signed-in page sent elsewhere gives way to a fresh page, whose
    // history starts with the other site.
    m_page->setLeave([this](const QUrl& elsewhere) { makePage(elsewhere); });
    // The page may have failed already in its constructor, before this connection existed. The
    // follow() at the end picks up that state.
    connect(m_page.get(), &WebPage::changed, this, &WebModal::follow);
    if (QWidget* view = m_page->view()) {
        static_cast<QGridLayout*>(m_area->layout())->addWidget(view, 0, 0);
        // A newly added view lies on top of the cell's other widgets, so the panel is raised again
        // or it would be hidden behind the page.
        m_failure->raise();
    }
    follow();
}

// Copies everything afresh instead of tracking what changed, so it may be called at any time once
// a page exists.
void WebModal::follow()
{
    const WebPage& page = *m_page;
    // The encoded form shows an international host in ASCII: bücher.example reads
    // xn--bcher-kva.example.
    setTitle(page.url().host(QUrl::FullyEncoded));
    m_back->setEnabled(page.canGoBack());
    m_forward->setEnabled(page.canGoForward());
    m_title->setText(page.title());
    m_title->setVisible(!page.title().isEmpty());
    m_address->setText(page.url().toString(QUrl::FullyEncoded));
    m_loading->setVisible(page.isLoading());
    m_problem->setText(page.problem().value_or(QString()));
    m_again->setTitle(page.view() ? QStringLiteral("Try again") : QStringLiteral("Open in Browser"));
    // The panel is visible exactly while the page has a problem, so a retry that clears the
    // problem uncovers the view.
    m_failure->setVisible(page.problem().has_value());
}

bool WebModal::event(QEvent* event)
{
    // The width and the page's height follow the text scale.
    if (event->type() == LookScope::changeEventType())
        fit();
    return ModalShell::event(event);
}

void WebModal::resizeEvent(QResizeEvent* event)
{
    ModalShell::resizeEvent(event);
    fit();
}

// Measures the sheet and sets the card and the page area from it. It must run again whenever the
// sheet's size or the text scale changes, as both results depend on both.
void WebModal::fit()
{
    const double scale = look().textScale;
    setCardWidth(cardWidthFor(width(), scale));
    m_area->setFixedHeight(int(pageHeightFor(height(), scale)));
}

void WebModal::keyPressEvent(QKeyEvent* event)
{
    // Return is Done wherever the page did not take it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        m_close();
        return;
    }
    // Other keys keep the shell's own handling.
    ModalShell::keyPressEvent(event);
}

void WebModal::openInBrowser()
{
    const QUrl url = m_page->url();
    // Without an address there is nothing to hand over, so the button only closes the sheet.
    if (url.isEmpty()) {
        m_close();
        return;
    }
    // exchange() gives the old value and sets the flag in one step: a second click while the first
    // is unanswered finds true and stops here.
    if (std::exchange(m_asking, true))
        return;
    // The sheet closes only once a browser took the address.
    DesktopOpening::open(url, this, [this](DesktopOpening::Answer answer) {
        // Cleared for either answer, so the button works again when the sheet stays open.
        m_asking = false;
        switch (answer) {
        case DesktopOpening::Answer::opened:
            m_close();
            return;
        case DesktopOpening::Answer::nobody:
            // The sheet stays, so the address is not lost with it.
            m_noBrowser->setText(QStringLiteral("No browser could be started on this computer."));
            m_noBrowser->show();
            m_copy->show();
            return;
        }
    });
}

#include "moc_web_modal.cpp"
