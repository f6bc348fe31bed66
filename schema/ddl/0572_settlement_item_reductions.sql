-- A settlement's invoice-item rows carry the reduction granted on the item,
-- why and who approved it, as the settlement record shows them.
alter table ZY_JZMX00 add column JMJE00 numeric(14, 4) default 0;
alter table ZY_JZMX00 add column JMYY00 varchar(200);
alter table ZY_JZMX00 add column JMSHR0 varchar(40);
