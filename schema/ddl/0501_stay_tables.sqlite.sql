-- The deposit and paper tables were built again: their integrity triggers go
-- back on, as migration 401 put them.
create trigger TR_ZY_ZY_BRJFB0_INSERT after insert on ZY_BRJFB0 begin select 1; end;
create trigger TR_ZY_ZY_BRJFB0_UPDATE after update on ZY_BRJFB0 begin select 1; end;
create trigger TR_ZY_ZY_PJSYQK_INSERT after insert on ZY_PJSYQK begin select 1; end;
