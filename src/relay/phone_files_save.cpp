// Saving a file the phone edited, only over the version it read.

#include "relay/phone_files.h"

#include "relay/phone_path.h"

#include "code/workspace/checkout_scan.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/text_file.h"
#include "platform/background_work.h"
#include "platform/log.h"

namespace MacLink {

namespace {

// The file on disk as the save finds it: no bytes for a file that is not
// there or cannot be read.
struct OnDisk {
    std::optional<QByteArray> bytes;
    QString hash;
    // Too large to have been sent to the phone, so never its version.
    bool overLimit = false;
};

std::expected<OnDisk, LinkError> savedFileNow(const QString& path, const QString& checkout)
{
    const auto place = PhonePath::reachItem(path, checkout, FileActions::Missing::refuse);
    if (!place) {
        // A folder on the way is not there yet: the file is new.
        if (place.error().why == FileActions::Unreached::Why::missing)
            return OnDisk{};
        return std::unexpected(PhonePath::refusal(place.error(), path));
    }
    const auto bytes = PhonePath::read(*place, PhoneFiles::readLimit);
    if (!bytes) {
        if (bytes.error().why == PhonePath::ReadFailure::Why::notAFile)
            return std::unexpected(PhonePath::refusal(path));
        return OnDisk{};
    }
    if (!*bytes)
        return OnDisk{.overLimit = true};
    return OnDisk{.bytes = **bytes, .hash = PhonePath::hash(**bytes)};
}

// Writes `bytes` as the file at `path`, making the folders above it, through
// descriptors opened without following links: the new bytes go to a file
// beside it that takes its mode and owner, then its name.
std::expected<void, LinkError> writeSaved(const QString& path, const QString& checkout, const QByteArray& bytes)
{
    const auto place = PhonePath::resolve(path, checkout, FileActions::Missing::make);
    if (!place)
        return std::unexpected(place.error());
    // The folder's descriptor names it, so no link can be put on the way.
    const QByteArray target = "/proc/self/fd/" + QByteArray::number(place->folder.get()) + '/' + place->name;
    if (const auto written = TextFile::write(target, bytes); !written)
        return std::unexpected(LinkError(LinkError::Kind::refused, written.error()));
    return {};
}

// The pool's part of a save: compares, encodes and writes, touching
// nothing of the interface.
std::expected<Saved, LinkError> saveFile(const QString& checkout, const SaveRequest& request)
{
    const auto now = savedFileNow(request.path, checkout);
    if (!now)
        return std::unexpected(now.error());
    if (now->overLimit || now->hash != request.expected) {
        Saved conflict{.saved = false, .hash = now->hash};
        if (now->bytes)
            if (const std::optional<DecodedText> current = CheckoutFiles::decodeText(*now->bytes))
                conflict.current = current->text;
        return conflict;
    }
    DecodedText form;
    if (now->bytes) {
        std::optional<DecodedText> decoded = CheckoutFiles::decodeText(*now->bytes);
        if (!decoded)
            return std::unexpected(LinkError(LinkError::Kind::refused, QStringLiteral("That file isn't text any more.")));
        form = std::move(*decoded);
    }
    const std::optional<TextFile::Encoded> encoded = TextFile::encode(request.text, form.lineEndings, form.encoding);
    if (!encoded)
        return std::unexpected(LinkError(
            LinkError::Kind::refused,
            request.path + QStringLiteral(" is Latin-1 text, and something typed has no Latin-1 form. Nothing was saved.")));
    // What could not be read back to the phone is not written from it either.
    if (encoded->bytes.size() > PhoneFiles::readLimit)
        return std::unexpected(LinkError(
            LinkError::Kind::refused,
            request.path + QStringLiteral(" would be over 4 MB — too large to save from the phone. Nothing was saved.")));
    if (const auto written = writeSaved(request.path, checkout, encoded->bytes); !written)
        return std::unexpected(written.error());
    qCInfo(lcRelay, "Relay saved %s", qUtf8Printable(request.path));
    return Saved{.saved = true, .hash = PhonePath::hash(encoded->bytes)};
}

} // namespace

void PhoneFiles::save(const Checkout& checkout, const SaveRequest& request, const Answered<Saved>& done)
{
    runInBackground(
        this, [checkout = checkout.id, request] { return saveFile(checkout, request); },
        [checkout, done](const std::expected<Saved, LinkError>& saved) {
            // Editor windows on the checkout show the new state of its files.
            if (saved && saved->saved)
                for (CodeWorkspace* workspace : workspacesOn(checkout))
                    workspace->checkoutScan().rescan();
            done(saved);
        },
        PoolPriority::userInitiated);
}

} // namespace MacLink
