-- The patient information query: the stay's medical-record front page as
-- last sent to the insurer (FSCGBZ '1' taken, '0' refused with ERROR0), the
-- patient's accounts and charge documents as its pages list them.
create table ZY_BASYXX (
  ZYID00 bigint not null primary key,
  ZYLSH0 varchar(40),
  CARDNO varchar(40),
  YYBAH0 varchar(20),
  RYKB00 varchar(60),
  RYBS00 varchar(60),
  ZKKB00 varchar(60),
  CYKB00 varchar(60),
  CYBS00 varchar(60),
  RYQK00 varchar(2),
  RYZDQK varchar(200),
  CYZD00 varchar(20),
  ZDMC00 varchar(200),
  CYQK00 varchar(10),
  CYZD01 varchar(20),
  ZDMC01 varchar(200),
  CYQK01 varchar(10),
  CYZD02 varchar(20),
  ZDMC02 varchar(200),
  CYQK02 varchar(10),
  CYZD03 varchar(20),
  ZDMC03 varchar(200),
  CYQK03 varchar(10),
  CYZD04 varchar(20),
  ZDMC04 varchar(200),
  CYQK04 varchar(10),
  CYZD05 varchar(20),
  ZDMC05 varchar(200),
  CYQK05 varchar(10),
  BLZD00 varchar(20),
  ZZYSXM varchar(40),
  SSBH01 varchar(20),
  SSMC01 varchar(200),
  SSRQ01 varchar(20),
  MZFS01 varchar(20),
  SSBH02 varchar(20),
  SSMC02 varchar(200),
  SSRQ02 varchar(20),
  MZFS02 varchar(20),
  SSBH03 varchar(20),
  SSMC03 varchar(200),
  SSRQ03 varchar(20),
  MZFS03 varchar(20),
  SSBH04 varchar(20),
  SSMC04 varchar(200),
  SSRQ04 varchar(20),
  MZFS04 varchar(20),
  SSBH05 varchar(20),
  SSMC05 varchar(200),
  SSRQ05 varchar(20),
  MZFS05 varchar(20),
  SSBH06 varchar(20),
  SSMC06 varchar(200),
  SSRQ06 varchar(20),
  MZFS06 varchar(20),
  SSBH07 varchar(20),
  SSMC07 varchar(200),
  SSRQ07 varchar(20),
  MZFS07 varchar(20),
  SSBH08 varchar(20),
  SSMC08 varchar(200),
  SSRQ08 varchar(20),
  MZFS08 varchar(20),
  FSCGBZ varchar(1) default '0',
  ERROR0 varchar(500),
  FSRQ00 varchar(8),
  FSSJ00 varchar(8)
);

create view VW_ZY_BRZH00 as
  select Z.BRID00, B.BRXM00, Z.JFLBID, L.JFLBMC, Z.ZYE000, Z.XJYE00, Z.ZZYE00, Z.YXQFJE, Z.BJJE00, Z.TYJE00,
         cast(null as varchar(8)) as KHRQ00, cast(null as varchar(8)) as KHSJ00, cast(null as varchar(40)) as CZYXM0
    from ZY_BRZHXX Z
    left join BM_BRXXB0 B on B.BRID00 = Z.BRID00
    left join BM_BRJFLB L on L.JFLBID = Z.JFLBID;

create view VW_ZY_BRFYXX as
  select F.BRID00, F.ZYID00, L.JFLBMC as ZYZHMC, F.ZYH000, F.DJH000, F.HJJE00, F.ZFJE00, F.JZJE00, F.GFJE00,
         cast(null as numeric(14, 4)) as BRYE00, F.CZYXM0, F.CZRQ00, F.CZSJ00, F.CXDJH0, F.CXPJR0, F.CXYY00
    from ZY_BRFY00 F
    left join BM_BRJFLB L on L.JFLBID = F.JFLBID;
