-- Column layouts of report grids as operators arranged them: one row per
-- stored column (position, visibility, width, colours), per operator and
-- department (0 = everyone / every department).
create table XT_ZDYLXS (
  YGBH00 integer not null default 0,
  BMBH00 integer not null default 0,
  DLXTMC varchar(60) not null,
  CTMC00 varchar(100) not null,
  DBGRIN varchar(100) not null,
  LS0000 integer not null,
  SFXS00 varchar(1) default 'Y',
  FLDNME varchar(100),
  CPTNNE varchar(200),
  WIDTH00 integer,
  BTBJYS varchar(20),
  WGBJYS varchar(20)
);
create index XT_ZDYLXS_FORM on XT_ZDYLXS (DLXTMC, CTMC00, YGBH00, BMBH00);
