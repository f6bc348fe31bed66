-- The groups of an operator, and the modules an operator holds through them.
create or replace view VW_XT_YHZB00 as
  select YGBH00, ZBDM00 from XT_YHZB00;
create or replace view VW_XT_YHMKQX as
  select distinct q.MKDM00 as MKDM00, g.YGBH00 as YGBH00, q.XTDM00 as XTDM00
  from XT_YHZB00 g join XT_ZBQX00 q on q.ZBDM00 = g.ZBDM00;
create or replace view VW_XT_YHBMQX as select XTDM00, YGBH00, BMBH00, PLXH00 from XT_YHBMQX;
-- The live sessions of the server: the backend of each open connection.
create view VW_XT_LIVESESSION as select cast(pid as varchar(40)) as AUDSID from pg_stat_activity;
