-- Integrated reports kept whole in the database: BB_FR3BB0 gains its name,
-- order, data-source kind (0 SQL from BB_SQL000, 1 a procedure), the
-- pre-processing procedure and the layout (bbdata, layout text); BB_MBLX00
-- its order. BB_CSMX00 holds a report's parameter rows, BB_SQL000 its SQL
-- lines, BB_YCLPCS the parameters of its pre-processing procedure.
alter table BB_FR3BB0 add column BBNAME varchar(100);
alter table BB_FR3BB0 add column BBBH00 integer default 0;
alter table BB_FR3BB0 add column SQLLX0 integer default 0;
alter table BB_FR3BB0 add column YCLPRO varchar(60);
alter table BB_FR3BB0 add column bbdata text;
alter table BB_MBLX00 add column MBBH00 integer default 0;

create table BB_CSMX00 (
  BBID00 varchar(20) not null,
  WBXH00 integer default 0,
  XH0000 integer not null,
  CSMC00 varchar(60) not null,
  CSWBMC varchar(60),
  CSZLX0 integer default 1,
  CSBJLX integer default 1,
  CSZSQL varchar(2000),
  SFXTCS varchar(1) default '0',
  SFBT00 varchar(1) default 'N',
  NAME00 varchar(60),
  primary key (BBID00, XH0000)
);

create table BB_SQL000 (
  BBID00 varchar(20) not null,
  XH0000 integer not null,
  SQL000 varchar(4000),
  primary key (BBID00, XH0000)
);

create table BB_YCLPCS (
  BBID00 varchar(20) not null,
  XH0000 integer not null,
  CSMC00 varchar(60) not null,
  CSLX00 varchar(10),
  OUTBZ0 varchar(10),
  CSZ000 varchar(200),
  primary key (BBID00, XH0000)
);
