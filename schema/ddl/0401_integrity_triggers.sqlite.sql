-- The integrity triggers: their presence marks a complete schema; they change nothing.
create trigger TR_ZY_ZY_BRFY00_INSERT after insert on ZY_BRFY00 begin select 1; end;
create trigger TR_ZY_ZY_BRJFB0_INSERT after insert on ZY_BRJFB0 begin select 1; end;
create trigger TR_ZY_ZY_BRJFB0_UPDATE after update on ZY_BRJFB0 begin select 1; end;
create trigger TR_ZY_ZY_BRDB00_UPDATE after update on ZY_BRDB00 begin select 1; end;
create trigger TR_ZY_ZY_PJSYQK_INSERT after insert on ZY_PJSYQK begin select 1; end;
create trigger TR_ZY_ZY_BRXXB0_INSERT after insert on ZY_BRXXB0 begin select 1; end;
