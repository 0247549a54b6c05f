/*
 * Draws one repository of the picker: a dot, owner and name, a second line below them and a tag at
 * the right edge. The row's standing is handed over at construction and decides its colours, its
 * texts and whether it can be clicked. The paddings and fonts that sizeHint adds up are those
 * paintEvent places text with, so the two must be changed together.
 */
#include "project/repo_row.h"

#include "ui/kit_painting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
using Rel = GSFont::TextStyle;
const GSFont repoNameStyle = GSFontStyles::monoStyle(12.5, Rel::caption);
const GSFont repoCurrentStyle = GSFontStyles::monoStyle(9.5, Rel::caption2, 0.09);
const GSFont repoLineStyle = GSFontStyles::sansStyle(11.5, Rel::caption2);
const GSFont repoTagStyle = GSFontStyles::monoStyle(10, Rel::caption2, 0.08);
constexpr double repoRowPadX = 12;
constexpr double repoRowPadY = 11;
constexpr double repoRowRadius = 8;
constexpr double repoDotSide = 7;
constexpr double takenOpacity = 0.4;
} // namespace

RepoRow::RepoRow(RepositorySummary repository, Standing standing, QWidget* parent)
    : KitButton(parent), m_repository(std::move(repository)), m_standing(std::move(standing))
{
    setObjectName(QStringLiteral("repoRow"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Qt sends no clicks to a disabled widget, so a repository that backs another project cannot
    // be picked, while its tooltip can still say why.
    setEnabled(!isTaken());
    setToolTip(helpText(m_repository, m_standing.takenBy));
}

QString RepoRow::secondLine(const QDateTime& now) const
{
    // Being taken outranks the repository's own status: a row held by a project named Atlas reads
    // "On Atlas".
    return m_standing.takenBy ? QStringLiteral("On ") + *m_standing.takenBy : m_repository.statusLine(now);
}

QString RepoRow::visibilityTag() const
{
    // Tested first, so an archived private repository reads ARCHIVED and not PRIVATE.
    if (m_repository.isArchived)
        return QStringLiteral("ARCHIVED");
    return m_repository.isPrivate ? QStringLiteral("PRIVATE") : QStringLiteral("PUBLIC");
}

QString RepoRow::helpText(const RepositorySummary& repository, const std::optional<QString>& takenBy)
{
    // Tested first, since a taken repository cannot be picked here, whatever its packagesOnly
    // says.
    if (takenBy)
        return QStringLiteral("Already backs %1. Disconnect it there first.").arg(*takenBy);
    if (repository.packagesOnly)
        return QStringLiteral("Tavrin reaches this through a linked account, so its packages are scanned. For its "
                              "issues and pull requests, add a login that can open it in Settings, under GitHub.");
    return {};
}

QSize RepoRow::sizeHint() const
{
    const double name = QFontMetricsF(styled(repoNameStyle).font()).height();
    const double line = QFontMetricsF(styled(repoLineStyle).font()).height();
    return {480, int(std::ceil(2 * repoRowPadY + name + 3 + line))};
}

void RepoRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette palette = look().palette;
    // Set before the first shape is drawn, so card, dot and texts fade alike.
    if (isTaken())
        painter.setOpacity(takenOpacity);
    const QRectF box = rect();
    KitPainting::fillRounded(painter, box, repoRowRadius, isHovering() && !isTaken() ? palette.cardh : palette.card);
    KitPainting::strokeRoundedInside(painter, box, repoRowRadius, isSelected() ? palette.accent : palette.rule);

    painter.setPen(Qt::NoPen);
    painter.setBrush(isSelected() ? palette.accent : palette.rule);
    painter.drawEllipse(QRectF(repoRowPadX, (height() - repoDotSide) / 2, repoDotSide, repoDotSide));

    const QFont tagFont = styled(repoTagStyle).font();
    const QString tag = visibilityTag();
    // Measured before the name is laid out, because the tag's width decides how much room the
    // texts get.
    const double tagWidth = KitPainting::textSize(tag, tagFont).width();
    const double right = width() - repoRowPadX;
    KitPainting::drawText(painter, QRectF(right - tagWidth, 0, tagWidth + 1, height()), tag, tagFont,
                          m_repository.isArchived ? palette.ink3 : palette.dim);

    const double left = repoRowPadX + repoDotSide + 10;
    // In a row 480 wide with a tag of 50, right is 468, left is 12 + 7 + 10 = 29 and the room is
    // 468 - 50 - 8 - 29 = 381. A very narrow row gives 0 instead of a negative width.
    const double room = std::max(0.0, right - tagWidth - 8 - left);
    const QFont nameFont = styled(repoNameStyle).font();
    const QFont lineFont = styled(repoLineStyle).font();
    const double nameHeight = QFontMetricsF(nameFont).height();
    double tagRoom = 0;
    const QFont currentFont = styled(repoCurrentStyle).font();
    const QString current = QStringLiteral("CURRENT");
    if (isCurrent())
        tagRoom = KitPainting::textSize(current, currentFont).width() + 8;
    const QString fullName = m_repository.ownerLogin + QLatin1Char('/') + m_repository.name;
    // Cut from the left, so the end with the repository's name stays readable longest. The space
    // for CURRENT is taken off first, or a long name would push it into the tag.
    const QString shownName = QFontMetricsF(nameFont).elidedText(fullName, Qt::ElideLeft, room - tagRoom);
    const double nameWidth = KitPainting::textSize(shownName, nameFont).width();
    KitPainting::drawText(painter, QRectF(left, repoRowPadY, nameWidth + 1, nameHeight), shownName, nameFont,
                          palette.ink);
    // nameWidth was measured after the cut, so the word follows the visible text with a gap of 8.
    if (isCurrent())
        KitPainting::drawText(painter, QRectF(left + nameWidth + 8, repoRowPadY, tagRoom, nameHeight), current,
                              currentFont, palette.accent);
    const QString second =
        QFontMetricsF(lineFont).elidedText(secondLine(QDateTime::currentDateTimeUtc()), Qt::ElideRight, room);
    // The box runs to the bottom edge: in a row 55 high with a name of 16 that is 55 - 11 - 16 - 3
    // = 25, the line's 14 plus the lower padding of 11.
    KitPainting::drawText(painter,
                          QRectF(left, repoRowPadY + nameHeight + 3, room, height() - repoRowPadY - nameHeight - 3),
                          second, lineFont, palette.ink2);
}

#include "moc_repo_row.cpp"
