-- The charge catalogue's version. A workstation keeps the items it has read
-- of the catalogue (their insurer and national codes, their invoice item)
-- and asks this one row before it uses them: any change to the catalogue
-- gives it a new number. The numbers come from a sequence, which never hands
-- one out twice, so a change undone (its number seen only by its own
-- transaction) is never mistaken for a later one.
create sequence SQ_BM_YYSFXM_BB0000;
create table BM_YYSFXM_BB (BB0000 bigint not null);
insert into BM_YYSFXM_BB (BB0000) values (nextval('SQ_BM_YYSFXM_BB0000'));
create or replace function tr_bm_yysfxm_version() returns trigger language plpgsql as $$
begin
  update BM_YYSFXM_BB set BB0000 = nextval('SQ_BM_YYSFXM_BB0000');
  return null;
end $$;
create trigger bm_yysfxm_version after insert or update or delete or truncate on BM_YYSFXM
  for each statement execute function tr_bm_yysfxm_version();
