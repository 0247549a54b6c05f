#pragma once

#include "status/service_watch.h"

class HTTPTransport;
class SupabaseAuth;

// Where the service watch keeps the level it last alerted for a watched
// platform: the platform's row of "tavrin_services" in the account, set with
// one PATCH of "last_alerted_indicator" (the level's raw text, or null after
// a recovery). The one place the watch writes to the account; the session
// and the transport must outlive every call.
ServiceWatch::Record serviceAlertRecord(SupabaseAuth& auth, HTTPTransport& transport);
