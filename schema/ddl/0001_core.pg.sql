-- Oracle-style functions the system's SQL uses (SQLite gets the same names
-- from the client). NVL treats the empty text as null, as Oracle does.
create or replace function nvl(a text, b text) returns text language sql immutable as $$ select coalesce(nullif(a, ''), b) $$;
create or replace function nvl(a numeric, b numeric) returns numeric language sql immutable as $$ select coalesce(a, b) $$;
create or replace function nvl(a bigint, b bigint) returns bigint language sql immutable as $$ select coalesce(a, b) $$;
create or replace function nvl(a integer, b integer) returns integer language sql immutable as $$ select coalesce(a, b) $$;
create or replace function nvl(a double precision, b double precision) returns double precision language sql immutable as $$ select coalesce(a, b) $$;

-- DECODE(x, s1, r1, ..., [default]); the values are brought to one type.
create or replace function decode(v anycompatible, variadic a anycompatiblearray) returns anycompatible
language plpgsql immutable as $$
declare i integer := 1; n integer := coalesce(array_length(a, 1), 0);
begin
  while i + 1 <= n loop
    if (v is null and a[i] is null) or v = a[i] then return a[i + 1]; end if;
    i := i + 2;
  end loop;
  if i <= n then return a[i]; end if;
  return null;
end $$;

create or replace function server_date() returns text language sql stable as $$ select to_char(localtimestamp, 'YYYYMMDD') $$;
create or replace function server_time() returns text language sql stable as $$ select to_char(localtimestamp, 'HH24:MI:SS') $$;
create or replace function add_days(d text, n bigint) returns text language plpgsql immutable as $$
begin
  return to_char(to_date(trim(d), 'YYYYMMDD') + n::integer, 'YYYYMMDD');
exception when others then return null;
end $$;
create or replace function days_between(a text, b text) returns bigint language plpgsql immutable as $$
begin
  return to_date(trim(b), 'YYYYMMDD') - to_date(trim(a), 'YYYYMMDD');
exception when others then return null;
end $$;
create or replace function instr(s text, t text) returns integer language sql immutable as $$ select strpos(s, t) $$;
