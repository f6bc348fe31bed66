create view if not exists VW_XT_YHZB00 as select YGBH00, ZBDM00 from XT_YHZB00;
create view if not exists VW_XT_YHMKQX as select MKDM00, YGBH00, XTDM00 from XT_YHMKQX;
create view if not exists VW_XT_YHBMQX as select XTDM00, YGBH00, BMBH00, PLXH00 from XT_YHBMQX;
-- The live sessions of the database. One workstation works on a SQLite file,
-- so a login row not yet stamped is a live session.
create view VW_XT_LIVESESSION as select trim(JCID00) as AUDSID from XT_XTRZ00 where TCRQ00 is null;
