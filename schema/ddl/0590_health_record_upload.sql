-- What the cashier passes to the residents' health records after a
-- settlement: each call of SP_JK_MZZYSC is one row here, which the
-- health-record side reads (a settlement's invoice-item lines with their
-- flags, FLAG00 '0', then the settlement itself with the patient's flag,
-- FLAG00 '1').
create table JK_MZZYSC (
  ID0000 bigint primary key,
  MZZYID bigint,
  BRID00 bigint,
  XMBH00 varchar(10),
  JZDH00 bigint,
  JZSCBZ varchar(1),
  MXSCBZ varchar(1),
  BRSCBZ varchar(1),
  MZZYBZ varchar(1),
  FLAG00 varchar(1),
  CZRQ00 varchar(8),
  CZSJ00 varchar(8)
);
create sequence SQ_JK_MZZYSC_ID0000;
create index JK_MZZYSC_JZ on JK_MZZYSC (JZDH00);

-- A stay's diagnoses as the health-record options show them.
create view VW_BQ_BRZDXX_JKJK as
  select ID0000, BRID00, ZYID00, ZDLB00, ZDLBMC, ZDM000, ZDMC00, ZDRQ00, ZDSJ00, ZLXG00, ZLXGMC
    from VW_BQ_BRZDXX;

-- A settlement's invoice-item lines with the patient, each to be passed
-- ('1') until the cashier unticks it.
create view VW_ZY_JZMX00_JKJK as
  select m.JZDH00, j.BRID00, m.XMBH00, m.XMMC00, m.XMJE00, m.JMJE00, m.JMSHR0, m.JMYY00, m.ZFBL00,
         m.ZFJE00 as QZFJE0, '1' as JKJKBZ
    from ZY_JZMX00 m join ZY_JZB000 j on j.JZDH00 = m.JZDH00;
