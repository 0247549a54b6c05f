/*
 * Chooses the text shown in place of a diff by visiting the file's availability: the type held
 * there decides first, and the file's binary flag is asked only for what remains.
 */
#include "gate/diff_body_notice.h"

#include <type_traits>

using namespace Qt::StringLiterals;

std::optional<DiffBodyNotice> DiffBodyNotice::of(const GateFile& file, const QString& forge)
{
    return std::visit(
        [&](const auto& availability) -> std::optional<DiffBodyNotice> {
            using Kind = std::decay_t<decltype(availability)>;
            // Settled at compile time for each alternative, which lets the next branch read
            // `additions` and `deletions`, members the other types need not have. A file with a
            // patch gets no notice, even if it looks binary.
            if constexpr (std::is_same_v<Kind, ChangedFile::Patch>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<Kind, ChangedFile::TooLarge>) {
                // The counts come from the availability value itself: 1200 and 30 read "this file
                // is 1200 added and 30 removed lines".
                return DiffBodyNotice{
                    u"This patch is too large to fetch"_s,
                    forge + u" omits the patch above a size limit, and this file is "_s +
                        QString::number(availability.additions) + u" added and "_s +
                        QString::number(availability.deletions) +
                        u" removed lines. There is no API that returns it \u2014 reading it means going to the "
                        u"browser this once."_s};
            } else if (file.looksBinary) {
                // Tested after the size case, so a binary file marked too large gets the size
                // notice.
                return DiffBodyNotice{u"Binary file \u2014 no patch exists"_s,
                                      forge + u" never sends a patch for binary files. The file changed; what "
                                              u"changed inside it is something only your eyes can check."_s};
            } else {
                return DiffBodyNotice{forge + u" sent no diff for this one"_s,
                                      u"Every count on this file came back zero, which "_s + forge +
                                          u" does for a change it judged too large to diff at all. It is not that "
                                          u"nothing changed."_s};
            }
        },
        file.availability);
}

QString DiffBodyNotice::footnote()
{
    // Takes no file or forge, so a view can set it once and leave it while notices change.
    return u"Marking it read here records that you looked \u2014 the gate takes your word for the ones it cannot "
           u"show you."_s;
}
