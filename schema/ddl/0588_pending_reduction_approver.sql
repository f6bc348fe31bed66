-- Who approved a pending medical-tech item's reduction: kept on the item
-- until it is charged, then on its line (JMSHR0, beside the mark '4'), where
-- the reduction reports look for the approver.
alter table YJ_YWMX00 add column JMSHR0 varchar(40);
