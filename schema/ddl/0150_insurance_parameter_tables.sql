-- Tables the parameter load reads besides XT_XTCS00: the insurance categories
-- (the railway insurance category is 'Z') and the key names under which an
-- insurance reply carries its configurable amounts (YBYL01..YBYL49) and
-- texts (YBSM01..YBSM08). Other parts of the system extend them.
create table if not exists IC_YBBRLB (
  YBLB00 varchar(10) not null,
  YBMC00 varchar(60),
  SFXNH0 varchar(1) default '0'
);

create table if not exists BM_YBBCLX (
  YBYLZD varchar(10) not null,
  YBBL00 varchar(60),
  SM0000 varchar(100)
);
