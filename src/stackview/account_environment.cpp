/*
 * Words a failed request through the session, or from the error alone when no session is set.
 */
#include "stackview/account_environment.h"

#include "account/supabase_auth.h"

QString AccountEnvironment::problem(const SupabaseError& error) const
{
    return auth ? auth->explain(error) : error.errorDescription();
}
