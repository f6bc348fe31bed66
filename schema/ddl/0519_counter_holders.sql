-- The numbers a counter has handed out and that are neither confirmed nor
-- given back yet, each with the holder its draw named ('' none): a number is
-- taken back only from the one that holds it, so a desk giving back a number
-- another desk has drawn again meanwhile leaves it with that desk.
create table XT_SEQCY0 (
  NAME00 varchar(30) not null,
  VALUE0 varchar(40) not null,
  CYZ000 varchar(40) not null default '',
  primary key (NAME00, VALUE0)
);
