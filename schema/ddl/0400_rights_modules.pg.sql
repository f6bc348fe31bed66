-- The groups of an operator, and the modules an operator holds through them.
create or replace view VW_XT_YHZB00 as
  select YGBH00, ZBDM00 from XT_YHZB00;
create or replace view VW_XT_YHMKQX as
  select distinct q.MKDM00 as MKDM00, g.YGBH00 as YGBH00, q.XTDM00 as XTDM00
  from XT_YHZB00 g join XT_ZBQX00 q on q.ZBDM00 = g.ZBDM00;
