-- The outside bill services: the invoicing system's attempts and logins, the
-- electronic-bill service's send records with their field mapping, and the
-- non-tax platform's call log.

-- One row per attempt to issue (PJZT00 '0') or void ('1') an invoice at the
-- invoicing system: CGBZ00 '0' failed, '1' succeeded, '2' a failed one sent
-- again from the re-transfer window; BZ0000 the system's reply.
create table ZY_ZRKPQK (
  ZRKPID bigint primary key,
  PLBH00 varchar(20),
  JZDH00 bigint,
  PJXH00 varchar(50),
  ZRRQ00 varchar(8),
  ZRSJ00 varchar(8),
  CZY000 integer,
  CZYXM0 varchar(40),
  PJZT00 varchar(1),
  CGBZ00 varchar(1),
  BZ0000 varchar(200)
);
create sequence SQ_ZY_ZRKPQK_ZRKPID start with 1;
create index ZY_ZRKPQK_CZ on ZY_ZRKPQK (CZYXM0, CGBZ00, ZRRQ00);

-- The cashiers' logins at the invoicing system (by badge, SYZT00 '1' in
-- use); PWS000 in the old stored-password format.
create table BM_KPYHDY (
  XKH000 varchar(20) not null,
  SYZT00 varchar(1) default '1',
  USER00 varchar(60),
  TZH000 varchar(60),
  PWS000 varchar(200)
);
create index BM_KPYHDY_XKH on BM_KPYHDY (XKH000);

-- One row per call of the electronic-bill service, written by the service:
-- JKLXBH the operation kind (0 invoice, 1 emergency invoice, 10 reprint,
-- 2/12 void, 3/13 blank void, 8/9 range issue and recall, 4/6/7 uploads);
-- FSZT00 '0' refused, '1' sent (an emergency row: kept for the upload), '2'
-- an emergency row uploaded; FH* what the service answered, FHPJH0 the bill
-- number; PJNR00 and PJFHNR the content sent and returned.
create table ZY_PJFSXX (
  ID0000 bigint primary key,
  JKLXBH varchar(4),
  FSZT00 varchar(1) default '0',
  BRID00 bigint,
  ZYID00 bigint,
  JZDH00 bigint,
  PJH000 bigint,
  PJXH00 varchar(50),
  PJLYID bigint,
  CZRQ00 varchar(8),
  CZSJ00 varchar(8),
  CZY000 integer,
  CZYXM0 varchar(40),
  KPDMC0 varchar(60),
  FHZT00 varchar(20),
  FHJG00 varchar(500),
  FHRQ00 varchar(8),
  FHSJ00 varchar(8),
  FHPJH0 varchar(50),
  FHPJBH varchar(50),
  FHZCH0 varchar(60),
  FHSZZW varchar(200),
  FHQTXX varchar(500),
  PJNR00 text,
  PJFHNR text
);
create sequence SQ_ZY_PJFSXX_ID0000 start with 1;
create index ZY_PJFSXX_RQ on ZY_PJFSXX (CZRQ00, CZYXM0);
create index ZY_PJFSXX_JZ on ZY_PJFSXX (BRID00, JZDH00, PJH000);

-- The values of one sent bill (XMLX00 '0' text, '1' number) and its invoice
-- items (KPXMMC the item's code at the service).
create table ZY_PJFSMX (
  ID0000 bigint not null,
  PXXH00 integer,
  XMMC00 varchar(100),
  XMLX00 varchar(20),
  ZFZ000 varchar(500),
  SZZ000 numeric(14, 4)
);
create index ZY_PJFSMX_ID on ZY_PJFSMX (ID0000, PXXH00);
create table ZY_PJFSFP (
  ID0000 bigint not null,
  PXXH00 integer,
  XMMC00 varchar(60),
  KPXMMC varchar(60),
  SFJE00 numeric(14, 4) default 0
);
create index ZY_PJFSFP_ID on ZY_PJFSFP (ID0000, PXXH00);

create view VW_ZY_PJFSXX as
select A.*, coalesce(B.BRXM00, Z.XM0000) BRXM00,
       case A.FSZT00 when '1' then '已发送' when '2' then '已上传' else '发送失败' end FSZTMC,
       case A.JKLXBH when '0' then '开具发票' when '1' then '应急开票票据' when '10' then '重打发票'
                     when '2' then '作废发票' when '12' then '应急作废票据' when '3' then '作废空白票据'
                     when '13' then '应急空白票据' when '8' then '发票下发' when '9' then '发票收回'
                     when '4' then '上传应急开票' when '6' then '上传应急作废' when '7' then '上传应急空白'
                     else A.JKLXBH end JKBHMC
  from ZY_PJFSXX A
  left join BM_BRXXB0 B on B.BRID00 = A.BRID00
  left join ZY_BRXXB0 Z on Z.ZYID00 = A.ZYID00;

-- The field mapping of the bill content the service sends: PJBH00 the
-- section ('otherInfo', 'chrgDetail', 'itemOtherInfo'), ZDBH00 the field,
-- ZDLX00 '0' text / '1' number, SFFS00 '1' sent, SJLYMC the view it comes from.
create table ZY_PJFPDY (
  ID0000 bigint primary key,
  PJBH00 varchar(20),
  PJMC00 varchar(40),
  ZDBH00 varchar(40),
  ZDMC00 varchar(60),
  ZDLX00 varchar(1) default '0',
  SFFS00 varchar(1) default '1',
  SJLYMC varchar(60),
  PXXH00 integer
);
create sequence SQ_ZY_PJFPDY_ID0000 start with 1;
create view VW_ZY_PJFPDY as
select A.*, case A.ZDLX00 when '1' then '数字型' else '字符型' end ZDLXMC,
       case A.SFFS00 when '1' then '是' else '否' end SFFSMC
  from ZY_PJFPDY A;

-- The non-tax platform's call log, written by the platform: JKLXBH the
-- operation code, PJZT00 '1' a void, FHJG00 the platform's result (0
-- success), FHXX00 its error text, JDPH00 the bill it gave; one row of
-- sent values per field (ZY_FSFPMX).
create table ZY_FSFP00 (
  ID0000 bigint primary key,
  CZRQ00 varchar(8),
  CZSJ00 varchar(8),
  CZY000 integer,
  CZYXM0 varchar(40),
  ZYID00 bigint,
  JZDH00 bigint,
  PJLYID bigint,
  JKLXBH varchar(10),
  FPXH00 varchar(50),
  HJJE00 numeric(14, 4) default 0,
  PJZT00 varchar(1) default '0',
  SFFSJK varchar(1),
  FHJG00 integer,
  FHXX00 varchar(255),
  JDPH00 varchar(60),
  SZZW00 varchar(200)
);
create sequence SQ_ZY_FSFP00_ID0000 start with 1;
create index ZY_FSFP00_RQ on ZY_FSFP00 (CZRQ00, CZYXM0);
create table ZY_FSFPMX (
  ID0000 bigint not null,
  MXID00 integer,
  ZDBH00 varchar(40),
  VALUE0 varchar(500),
  ZDSM00 varchar(100),
  XML000 varchar(1000)
);
create index ZY_FSFPMX_ID on ZY_FSFPMX (ID0000, MXID00);

create view VW_ZY_FSFP00 as
select A.ID0000, A.CZRQ00, A.CZSJ00, A.CZYXM0, Z.XM0000 BRXM00, Z.ZYH000, A.JKLXBH,
       case when A.JKLXBH in ('100048', '200045') then '住院票据打印' when A.JKLXBH = '100009' then '已使用票据作废'
            when A.JKLXBH = '100013' then '空白票据作废' when A.JKLXBH = '100020' then '票据领用查询'
            else A.JKLXBH end JKLXMC,
       A.JZDH00, A.FPXH00, A.HJJE00, A.PJZT00,
       case A.PJZT00 when '1' then '作废' else '正常' end PJZTMC,
       A.SFFSJK, case A.FHJG00 when 0 then '成功' else '失败' end FHJGMC, A.FHXX00, A.JDPH00, A.SZZW00
  from ZY_FSFP00 A
  left join ZY_BRXXB0 Z on Z.ZYID00 = A.ZYID00;
create view VW_ZY_FSFPMX as
select ID0000, MXID00, ZDBH00, VALUE0, ZDSM00, XML000 from ZY_FSFPMX;

-- The cashiers as the non-tax window lists them: the platform account and
-- whether a password is kept for it (FPMMBZ 'Y'), never the password.
alter table BM_YGBM00 add column XB0000 varchar(4);
drop view VW_SF_SFY000;
create view VW_SF_SFY000 as
select Y.YGBH00, coalesce(Y.ZWXM00, Y.XM0000) ZWXM00, Y.XKH000, Y.PYSM00, Y.WBSM00, D.BMMC00,
       Y.XB0000, Y.FPUSER, case when coalesce(Y.FPPWD0, '') = '' then 'N' else 'Y' end FPMMBZ
  from BM_YGBM00 Y
  left join BM_BMBM00 D on D.BMBH00 = Y.BMBH00
 where Y.CZBZ00 <> '2';

-- The invoice view (as the settlement query left it) gains what the
-- invoicing system's invoice text carries:
-- the stay's department, its admission and discharge-registration days and
-- admission count, the single-disease code, the bank-card refund of the
-- paper and the further insurer amounts.
drop view VW_ZY_FP0000;
create view VW_ZY_FP0000 as
select J.JZDH00, J.ZYID00, J.BRID00, J.PJH000, J.XM0000, J.ZYH000, J.FBBH00, J.JZRQ00, J.JZSJ00,
       J.JZY000, J.JZYXM0, J.CXJZDH, J.YEXM00,
       coalesce(nullif(trim(B.YBID00), ''), '0') YBID00,
       coalesce(nullif(trim(Z.YBZYH0), ''), '0') YBZYH0,
       coalesce(L.YBBHSB, '') YBBHSB,
       coalesce(L.SFJSDW, 'N') SFJSDW,
       coalesce(W.BMMC00, '') DQBQMC,
       coalesce(Y.XKH000, '') XKH000,
       coalesce(J.YBZHYE, 0) YBZHYE,
       coalesce(J.YSZJE0, 0) YSZJE0, coalesce(J.ZZZJE0, 0) ZZZJE0,
       coalesce(J.XJYE00, 0) XJYE00, coalesce(J.ZZYE00, 0) ZZYE00,
       coalesce(J.GRZHZF, 0) GRZHZF, coalesce(J.SBGRZH, 0) SBGRZH, coalesce(J.TCJJZF, 0) TCJJZF,
       coalesce(J.SBTCJJ, 0) SBTCJJ, coalesce(J.SBZFE0, 0) SBZFE0, coalesce(J.BJZFE0, 0) BJZFE0,
       coalesce(J.GFJE00, 0) GFJE00, coalesce(J.JZJE00, 0) JZJE00,
       coalesce(J.ZFJE00, 0) GRXJZF, coalesce(J.ZFJE00, 0) ZFJE00, coalesce(J.ZFJE00, 0) SJZFJE,
       coalesce(J.JMJE00, 0) JMJE00, coalesce(J.GWYBZ0, 0) GWYBZ0, coalesce(J.BRZJE0, 0) BRZJE0,
       coalesce(J.HJJE00, 0) HJJE00, coalesce(J.JJZFE0, 0) JJZFE0, coalesce(J.YLZFJE, 0) YLZFJE,
       coalesce(J.CFDXJE, 0) CFDXJE, coalesce(J.BCKBCS, 0) BCKBCS, coalesce(J.FYBFY0, 0) FYBJE0,
       coalesce(J.SYBXZF, 0) SYBXZF, coalesce(J.YBYL05, 0) YBYL05, coalesce(J.YBYL11, 0) YBYL11,
       coalesce(J.YBYL12, 0) YBYL12, coalesce(J.YBYL13, 0) YBYL13, coalesce(J.YBYL18, 0) YBYL18,
       case when exists (select 1 from ZY_BZFPMX M where M.JZDH00 = J.JZDH00) then 'Y' else 'N' end BZFPGS,
       coalesce((select sum(M.XMJE00) from ZY_BZFPMX M where M.JZDH00 = J.JZDH00), 0) BZFPJE,
       B.BRZJBH, B.BRZTQK, Z.RYRQ00, Z.CYDJRQ, Z.CYXJ00,
       coalesce(J.YBYL01, 0) YBYL01, coalesce(J.YBYL03, 0) YBYL03,
       coalesce(K.BMMC00, '') DQKSMC, Z.BRRYCS, J.DBZBM0,
       J.YBYL02, J.YBYL04, J.YBYL06, J.YBYL07, J.YBYL08, J.YBYL09, J.YBYL10,
       J.YBYL14, J.YBYL17, J.YBYL26, J.YBYL28,
       (select P.YHTKJE from ZY_PJSYQK P where P.PJH000 = J.PJH000) YHTKJE
  from ZY_JZB000 J
  left join BM_BRXXB0 B on B.BRID00 = J.BRID00
  left join ZY_BRXXB0 Z on Z.ZYID00 = J.ZYID00
  left join IC_YBBRLB L on L.YBLB00 = J.YBLB00 and L.FBBH00 = J.FBBH00
  left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00
  left join BM_BMBM00 K on K.BMBH00 = Z.DQKS00
  left join BM_YGBM00 Y on Y.YGBH00 = J.JZY000;
