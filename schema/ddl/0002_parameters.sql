-- System parameters (per system code and hospital) and operator settings.
create table XT_XTCS00 (
  NAME00 varchar(40) not null,
  VALUE0 varchar(500),
  SYXT00 varchar(100) default '999',
  YYID00 varchar(20) default '0',
  SM0000 varchar(200)
);
create index XT_XTCS00_NAME on XT_XTCS00 (NAME00);

create table XT_YHCS00 (
  YGBH00 integer not null,
  NAME00 varchar(40) not null,
  VALUE0 varchar(500)
);
create index XT_YHCS00_YG on XT_YHCS00 (YGBH00, NAME00);
