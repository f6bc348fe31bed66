-- The deposit an interim settlement's money due back was booked as, when
-- the refunds follow the deposits' payment methods (SP_ZY_BRZHXX); 0 when
-- none. A cancel of the settlement voids it with the settlement.
alter table ZY_JZB000 add column YJJDJH bigint default 0;
