-- Tavrin's account database, step 36: the phone link's private channel
-- "relay:<user id>" is heard and written only by its own user.
--
-- The platform owns realtime.messages. Where it refuses policies on it
-- ("must be owner of table messages"), this file stops, changes nothing, and
-- every other file still runs: make the two policies below in the
-- dashboard, named as here, then run this file again, which keeps policies
-- of these names that are already there when it may not make them again,
-- once it has checked that each says what this file gives it (and refuses,
-- naming it, one that does not).
begin;

do $$ begin
  perform tavrbench.require_migration(34);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

do $$
declare
  -- Whose channel a message is on: the user's own.
  own constant text := $e$realtime.topic() = 'relay:' || (select auth.uid())::text$e$;
  -- The same, as the files before this one wrote it.
  earlier constant text := $e$realtime.topic() = 'relay:' || auth.uid()::text$e$;
  wanted record;
begin
  for wanted in select * from (values ('read', 'select', true), ('write', 'insert', false)) as w(name, command, uses) loop
    execute format('drop policy if exists %I on realtime.messages', 'relay: own channel ' || wanted.name);
    execute format('create policy %I on realtime.messages for %s to authenticated %s (%s)',
                   'relay: own channel ' || wanted.name, wanted.command,
                   case when wanted.uses then 'using' else 'with check' end, own);
  end loop;
exception when insufficient_privilege then
  -- Policies made by hand are kept only when they say what this file gives
  -- them: the expressions are compared as the database writes them back.
  create temporary table tavrbench_messages_shape () on commit drop;
  execute format('create policy own on tavrbench_messages_shape using (%s)', own);
  execute format('create policy earlier on tavrbench_messages_shape using (%s)', earlier);
  for wanted in select * from (values ('read', 'SELECT', true), ('write', 'INSERT', false)) as w(name, command, uses) loop
    if not exists (select from pg_policies where schemaname = 'realtime' and tablename = 'messages'
                     and policyname like 'relay: own channel ' || wanted.name || '%') then
      raise exception 'The platform refused the policies on realtime.messages (%): make them in the dashboard as the README says, then run 036 again.', sqlerrm;
    end if;
    if not exists (
      select from pg_policies kept
       where kept.schemaname = 'realtime' and kept.tablename = 'messages'
         and kept.policyname like 'relay: own channel ' || wanted.name || '%'
         and kept.cmd = wanted.command and kept.permissive = 'PERMISSIVE' and kept.roles = '{authenticated}'
         and coalesce(case when wanted.uses then kept.qual else kept.with_check end, '')
             in (select qual from pg_policies where tablename = 'tavrbench_messages_shape')) then
      raise exception 'The policy "relay: own channel %" on realtime.messages does not say what 036 gives it, so it is not kept: make it in the dashboard as the README says (operation %, role authenticated, expression %), then run 036 again.', wanted.name, wanted.command, own;
    end if;
  end loop;
  raise notice 'The policies on realtime.messages were already there and are kept as they are.';
end $$;

insert into tavrbench.schema_migrations values (36) on conflict do nothing;
commit;
