/*
 * Holds the fixed table of platforms and finds entries by id. Two helpers build the rows: one
 * derives the feed source from the page address, the other is given the feed's kind directly.
 * catalog() keeps the order, byID() indexes copies of the same entries, and forID() answers for an
 * id whether or not it is listed. Both tables are local statics, built on first use and only read
 * afterwards.
 */
#include "status/service_def.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = ServiceSource::Kind;

ServiceDef standardPage(QString id, QString name, QString page)
{
    // `page` is copied into the entry because the source needs it next; a braced list is evaluated
    // left to right, so moving it here would hand statuspage() a moved-from string.
    return {std::move(id), std::move(name), page, ServiceSource::statuspage(page)};
}

ServiceDef ownFeed(QString id, QString name, QString page, Kind kind)
{
    // The source gets only the kind; the page address stays in the entry and is not passed on to
    // it.
    return {std::move(id), std::move(name), std::move(page), ServiceSource{kind, {}}};
}

} // namespace

const QList<ServiceDef>& ServiceDef::catalog()
{
    // The rows' order is what callers see, so a new row goes where it should appear. Its id must
    // be unique and then stay unchanged, as it is the storage key.
    static const QList<ServiceDef> entries{
        standardPage(u"cloudflare"_s, u"Cloudflare"_s, u"https://www.cloudflarestatus.com"_s),
        ownFeed(u"aws"_s, u"AWS"_s, u"https://health.aws.amazon.com/health/status"_s, Kind::aws),
        standardPage(u"vercel"_s, u"Vercel"_s, u"https://www.vercel-status.com"_s),
        standardPage(u"github"_s, u"GitHub"_s, u"https://www.githubstatus.com"_s),
        ownFeed(u"google-cloud"_s, u"Google Cloud"_s, u"https://status.cloud.google.com"_s, Kind::gcp),
        standardPage(u"netlify"_s, u"Netlify"_s, u"https://www.netlifystatus.com"_s),
        ownFeed(u"heroku"_s, u"Heroku"_s, u"https://status.heroku.com"_s, Kind::heroku),
        standardPage(u"npm"_s, u"npm"_s, u"https://status.npmjs.org"_s),
        standardPage(u"supabase"_s, u"Supabase"_s, u"https://status.supabase.com"_s),
        ownFeed(u"stripe"_s, u"Stripe"_s, u"https://status.stripe.com"_s, Kind::stripe),
        standardPage(u"openai"_s, u"OpenAI"_s, u"https://status.openai.com"_s),
        standardPage(u"anthropic"_s, u"Anthropic"_s, u"https://status.anthropic.com"_s),
        ownFeed(u"slack"_s, u"Slack"_s, u"https://slack-status.com"_s, Kind::slack),
        standardPage(u"digitalocean"_s, u"DigitalOcean"_s, u"https://status.digitalocean.com"_s),
        standardPage(u"twilio"_s, u"Twilio"_s, u"https://status.twilio.com"_s),
        standardPage(u"sendgrid"_s, u"SendGrid"_s, u"https://status.sendgrid.com"_s),
        standardPage(u"datadog"_s, u"Datadog"_s, u"https://status.datadoghq.com"_s),
        standardPage(u"sentry"_s, u"Sentry"_s, u"https://status.sentry.io"_s),
        standardPage(u"circleci"_s, u"CircleCI"_s, u"https://status.circleci.com"_s),
        standardPage(u"bitbucket"_s, u"Bitbucket"_s, u"https://bitbucket.status.atlassian.com"_s),
        standardPage(u"mongodb-atlas"_s, u"MongoDB Atlas"_s, u"https://status.cloud.mongodb.com"_s),
        standardPage(u"render"_s, u"Render"_s, u"https://status.render.com"_s),
        standardPage(u"figma"_s, u"Figma"_s, u"https://status.figma.com"_s),
        standardPage(u"discord"_s, u"Discord"_s, u"https://discordstatus.com"_s),
        standardPage(u"dropbox"_s, u"Dropbox"_s, u"https://status.dropbox.com"_s),
        standardPage(u"zoom"_s, u"Zoom"_s, u"https://status.zoom.us"_s),
    };
    return entries;
}

const QHash<QString, ServiceDef>& ServiceDef::byID()
{
    static const QHash<QString, ServiceDef> table = [] {
        QHash<QString, ServiceDef> built;
        for (const ServiceDef& entry : catalog()) {
            // A repeated id is a mistake in the table above, not something a user can cause.
            Q_ASSERT_X(!built.contains(entry.id), "ServiceDef::byID", qPrintable(entry.id));
            // insert() replaces an entry with the same key, so without assertions a repeated id
            // would keep only its last row here while catalog() lists both.
            built.insert(entry.id, entry);
        }
        return built;
    }();
    return table;
}

ServiceDef ServiceDef::forID(const QString& id)
{
    const auto& table = byID();
    // The entry is returned as a copy, so a caller can alter it, as ServiceHosts::apply() does,
    // without touching the shared table.
    if (const auto found = table.constFind(id); found != table.cend())
        return *found;
    // For example "GitHub" misses the key "github" and gives an entry named "GitHub" without a
    // page.
    return {id, id, std::nullopt, ServiceSource::statuspage({})};
}
