#pragma once

#include <QByteArray>

// Documents in the shapes the platforms publish, as their public status-feed
// documentation gives them, each with the members the readers skip as well.
namespace FeedDocuments {

// The standard hosted status page's "api/v2/summary.json" during an outage.
inline const QByteArray summaryOutage = R"json({
  "page": {"id": "kctbh9vrtdwd", "name": "GitHub", "url": "https://www.githubstatus.com",
           "time_zone": "Etc/UTC", "updated_at": "2024-05-01T10:05:00.123Z"},
  "components": [{"id": "8l4ygp009s5s", "name": "Git Operations", "status": "major_outage",
                  "created_at": "2017-01-31T20:05:05.370Z", "updated_at": "2024-05-01T10:05:00.000Z",
                  "position": 1, "description": null, "showcase": false, "start_date": null,
                  "group_id": null, "page_id": "kctbh9vrtdwd", "group": false, "only_show_if_degraded": false}],
  "incidents": [
    {"id": "x8wq2y3k9r1p", "name": "Incident with Git Operations", "status": "in_progress",
     "created_at": "2024-05-01T10:00:00.123Z", "updated_at": "2024-05-01T10:05:00.000Z",
     "monitoring_at": null, "resolved_at": null, "impact": "major", "shortlink": "https://stspg.io/x8wq2y3k",
     "started_at": "2024-05-01T10:00:00.123Z", "page_id": "kctbh9vrtdwd",
     "incident_updates": [
       {"id": "u2", "status": "identified", "body": "<p>Fixed &amp; monitoring</p>\n\n",
        "incident_id": "x8wq2y3k9r1p", "created_at": "2024-05-01T10:05:00.000Z",
        "updated_at": "2024-05-01T10:05:00.000Z", "display_at": "2024-05-01T10:05:00.000Z",
        "affected_components": null, "deliver_notifications": true, "custom_tweet": null, "tweet_id": null},
       {"id": "u1", "status": "investigating", "body": "We are investigating.",
        "incident_id": "x8wq2y3k9r1p", "created_at": "2024-05-01T10:00:00.123Z"}],
     "components": []},
    {"id": "m0n1o2p3", "name": "Webhook delays", "status": "investigating",
     "created_at": "2024-05-01T12:00:00+02:00", "shortlink": "javascript:alert(1)", "incident_updates": []}
  ],
  "scheduled_maintenances": [],
  "status": {"indicator": "major", "description": "Partial System Outage"}
})json";

// AWS "/public/currentevents": two open events and one resolved.
inline const QByteArray awsEvents = R"json([
  {"arn": "arn:aws:health:us-east-1::event/EC2/1", "date": "1714557600", "region_name": "N. Virginia",
   "status": "1", "service": "ec2-us-east-1", "service_name": "Amazon EC2",
   "summary": "Increased API Error Rates",
   "event_log": [{"message": "Five", "status": 1, "summary": "s", "timestamp": 5},
                 {"message": "None", "status": 1, "summary": "s"},
                 {"message": "Nine", "status": 1, "summary": "s", "timestamp": 9},
                 {"message": "Nine again", "status": 1, "summary": "s", "timestamp": 9}],
   "impacted_services": {}},
  {"date": 1714557600, "status": "1", "service_name": "Amazon S3", "summary": "Elevated latency"},
  {"date": "soon", "status": "0", "service_name": "AWS Lambda", "summary": "[RESOLVED] Invocation errors"}
])json";

// Google Cloud "/incidents.json": one ended incident and two open ones.
inline const QByteArray gcpIncidents = R"json([
  {"id": "ended1", "number": "1", "begin": "2024-05-01T08:00:00+00:00", "end": "2024-05-01T09:00:00+00:00",
   "external_desc": "Earlier trouble", "status_impact": "SERVICE_OUTAGE", "severity": "high"},
  {"id": "aBc123", "number": "2", "begin": "2024-05-01T10:00:00+00:00", "end": null,
   "created": "2024-05-01T10:00:00+00:00", "modified": "2024-05-01T10:30:00+00:00",
   "external_desc": "Cloud SQL unavailable in us-central1", "status_impact": "SERVICE_OUTAGE",
   "severity": "high", "service_name": "Cloud SQL",
   "most_recent_update": {"created": "2024-05-01T10:30:00+00:00", "text": "**Mitigated** &amp; watching",
                          "status": "SERVICE_OUTAGE", "affected_locations": []},
   "affected_products": [{"title": "Cloud SQL", "id": "hV87iK5DcEXKgWU2kDri"}], "uri": "incidents/aBc123"},
  {"begin": "2024-05-01T11:00:00Z", "status_impact": "SERVICE_DISRUPTION"}
])json";

// Heroku "/api/v4/current-status".
inline const QByteArray herokuStatus = R"json({
  "status": [{"system": "Apps", "status": "green"}, {"system": "Data", "status": "yellow"},
             {"system": "Tools", "status": "purple"}],
  "incidents": [{"id": 2700, "created_at": "2024-05-01T10:00:00.000Z", "updated_at": "2024-05-01T10:10:00.000Z",
                 "title": "Delayed builds", "state": "issue", "full_url": "https://status.heroku.com/incidents/2700",
                 "updates": []},
                {"title": null}],
  "scheduled": []
})json";

// Stripe "/current".
inline const QByteArray stripeCurrent = R"json({
  "largestatus": "down", "message": "Some services are down",
  "statuses": {"dashboard": "up", "webhooks": "down", "api": "degraded"},
  "time": "2024-05-01T10:00:00Z"
})json";

// Slack "/api/v2.0.0/current".
inline const QByteArray slackCurrent = R"json({
  "status": "active", "date_created": "2024-06-04T17:05:00-07:00", "date_updated": "2024-06-04T17:20:00-07:00",
  "active_incidents": [
    {"id": 546, "date_created": "Tue, 4 Jun 2024 17:05:00 +0000", "date_updated": "2024-06-04T17:20:00Z",
     "title": "", "type": "outage", "status": "active", "url": "https://slack-status.com/2024-06/7dea1cd1",
     "services": ["Messaging"], "notes": [{"date_created": "2024-06-04T17:20:00Z",
                                           "body": "<p>Messages may fail&nbsp;to send.</p>"}]},
    {"date_created": "yesterday", "title": "Huddles", "type": "incident", "services": ["Huddles"]}
  ]
})json";

} // namespace FeedDocuments
