/*
 * Turns one object of a files reply into a `ChangedFile` and decides from its patch and counts how
 * the change can be shown.
 */
#include "forge/changed_file.h"

#include "forge/wire_reader.h"

ChangedFile::Availability ChangedFile::availability() const
{
    if (patch && !patch->isEmpty())
        return Patch{*patch};
    // Reached when the patch is absent or empty. Counts of 0 and 3 give `TooLarge{0, 3}`, while 0
    // and 0, as for a pure rename, give `NoTextualDiff`.
    if (additions > 0 || deletions > 0)
        return TooLarge{additions, deletions};
    return NoTextualDiff{};
}

ChangedFile ChangedFile::read(WireReader& reader, const QJsonObject& object)
{
    return ChangedFile{
        .sha = reader.text(object, QLatin1StringView("sha")),
        .filename = reader.text(object, QLatin1StringView("filename")),
        .status = reader.text(object, QLatin1StringView("status")),
        .additions = reader.integer(object, QLatin1StringView("additions")),
        .deletions = reader.integer(object, QLatin1StringView("deletions")),
        .changes = reader.integer(object, QLatin1StringView("changes")),
        .patch = reader.optionalText(object, QLatin1StringView("patch")),
        .blobURL = reader.optionalURL(object, QLatin1StringView("blob_url")),
    };
}
