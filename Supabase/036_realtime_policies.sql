-- Tavrin's account database, step 36: the phone link's private channel
-- "relay:<user id>" is heard and written only by its own user.
--
-- The platform owns realtime.messages. Where it refuses policies on it
-- ("must be owner of table messages"), this file stops, changes nothing, and
-- every other file still runs: make the two policies below in the
-- dashboard, named as here, then run this file again, which keeps policies
-- of these names that are already there when it may not make them again.
begin;

do $$ begin
  perform tavrbench.require_migration(34);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

do $$
begin
  drop policy if exists "relay: own channel read" on realtime.messages;
  create policy "relay: own channel read" on realtime.messages for select to authenticated
    using (realtime.topic() = 'relay:' || (select auth.uid())::text);
  drop policy if exists "relay: own channel write" on realtime.messages;
  create policy "relay: own channel write" on realtime.messages for insert to authenticated
    with check (realtime.topic() = 'relay:' || (select auth.uid())::text);
exception when insufficient_privilege then
  if (select count(*) from pg_policies where schemaname = 'realtime' and tablename = 'messages'
        and policyname like any (array['relay: own channel read%', 'relay: own channel write%'])) < 2 then
    raise exception 'The platform refused the policies on realtime.messages (%): make them in the dashboard as the README says, then run 036 again.', sqlerrm;
  end if;
  raise notice 'The policies on realtime.messages were already there and are kept as they are.';
end $$;

insert into tavrbench.schema_migrations values (36) on conflict do nothing;
commit;
