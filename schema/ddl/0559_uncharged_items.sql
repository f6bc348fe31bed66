-- A prescription line's reversal mark as the pharmacy keeps it: 'Z' a line
-- prescribed, '-' one taken back. The uncharged-items list shows the lines
-- prescribed.
alter table YF_ZYCFMX add column CXBZ00 varchar(1) default 'Z';
