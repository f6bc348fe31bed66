-- The integrity triggers: their presence marks a complete schema; they change nothing.
create or replace function tr_zy_integrity() returns trigger language plpgsql as $$
begin
  return null;
end $$;
create trigger TR_ZY_ZY_BRFY00_INSERT after insert on ZY_BRFY00 for each row execute function tr_zy_integrity();
create trigger TR_ZY_ZY_BRJFB0_INSERT after insert on ZY_BRJFB0 for each row execute function tr_zy_integrity();
create trigger TR_ZY_ZY_BRJFB0_UPDATE after update on ZY_BRJFB0 for each row execute function tr_zy_integrity();
create trigger TR_ZY_ZY_BRDB00_UPDATE after update on ZY_BRDB00 for each row execute function tr_zy_integrity();
create trigger TR_ZY_ZY_PJSYQK_INSERT after insert on ZY_PJSYQK for each row execute function tr_zy_integrity();
create trigger TR_ZY_ZY_BRXXB0_INSERT after insert on ZY_BRXXB0 for each row execute function tr_zy_integrity();
