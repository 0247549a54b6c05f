-- Tavrin's account database, step 25: the order of projects and tasks on the
-- board, and the day a task is planned for.
begin;

do $$ begin
  perform tavrbench.require_migration(24);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

alter table tavrbench.projects add column if not exists sort_index double precision;
-- Tasks that came before this step keep their board order as they were made.
do $$
begin
  if not exists (select from information_schema.columns
                 where table_schema = 'tavrbench' and table_name = 'tasks' and column_name = 'sort_index') then
    alter table tavrbench.tasks add column sort_index double precision;
    update tavrbench.tasks t set sort_index = o.n
      from (select id, row_number() over (partition by user_id order by created_at, id) as n
              from tavrbench.tasks) o
      where o.id = t.id;
    alter table tavrbench.tasks alter column sort_index set not null;
  end if;
end $$;
alter table tavrbench.tasks add column if not exists planned_for text;
alter table tavrbench.tasks add column if not exists planned_index double precision;

insert into tavrbench.schema_migrations values (25) on conflict do nothing;
commit;
