do $$ begin
  if not exists (select 1 from pg_views where schemaname = current_schema() and viewname = 'vw_xt_yhzb00') then
    execute 'create view VW_XT_YHZB00 as select YGBH00, ZBDM00 from XT_YHZB00';
  end if;
  if not exists (select 1 from pg_views where schemaname = current_schema() and viewname = 'vw_xt_yhmkqx') then
    execute 'create view VW_XT_YHMKQX as select MKDM00, YGBH00, XTDM00 from XT_YHMKQX';
  end if;
  if not exists (select 1 from pg_views where schemaname = current_schema() and viewname = 'vw_xt_yhbmqx') then
    execute 'create view VW_XT_YHBMQX as select XTDM00, YGBH00, BMBH00, PLXH00 from XT_YHBMQX';
  end if;
end $$;
-- The live sessions of the server: the backend of each open connection.
create view VW_XT_LIVESESSION as select cast(pid as varchar(40)) as AUDSID from pg_stat_activity;
