-- Modules, groups and the rights of operators. A module of this program's
-- system whose internal name (MKNBMC) equals a command's name grants that
-- command; BZ0000 '0' switches a module off for everyone but operator 0.
create table if not exists XT_XTMK00 (
  MKDM00 varchar(40) not null,
  XTDM00 varchar(10) not null,
  MKNBMC varchar(60),
  MKWBMC varchar(100),
  BZ0000 varchar(1) default '1'
);
create index if not exists XT_XTMK00_XT on XT_XTMK00 (XTDM00, MKDM00);

-- The operator groups, their members and their modules are the login's
-- tables (migration 300); the rights look them up by these keys.
create index XT_YHZB00_YG on XT_YHZB00 (YGBH00);
create index XT_ZBQX00_ZB on XT_ZBQX00 (ZBDM00, XTDM00);

-- Print templates and their kinds, integrated reports and their layouts: the
-- report menus of the main window are built from them.
create table if not exists T_TEMPTYPE (
  F_TYPEID varchar(20) not null,
  F_SYSID varchar(10) not null,
  F_TYPENAME varchar(60)
);
create table if not exists T_CTLTEMP (
  F_TEMPID varchar(20) not null,
  F_SYSID varchar(10) not null,
  F_TEMPTYPE varchar(20),
  F_TEMPNAME varchar(100)
);
create table if not exists BB_MBLX00 (
  MBLX00 varchar(20) primary key,
  MBMC00 varchar(60)
);
create table if not exists BB_FR3BB0 (
  BBID00 varchar(20) primary key,
  BBMC00 varchar(100),
  ZT0000 varchar(1) default '0',
  MBLX00 varchar(20)
);
