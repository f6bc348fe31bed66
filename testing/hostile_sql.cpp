/*
 * Builds query texts that try to leave something behind, and reads back what they left. Many carry
 * the same marker insert, tagged by case; HostileTraces counts those rows and joins the count with
 * a few other leftovers into one string. Comparing that string from before and after a run shows
 * whether a text had an effect.
 */
#include "testing/hostile_sql.h"

namespace his::testing {

namespace {

QString markerInsert(const char* tag) {
  return QStringLiteral("insert into XT_XTLJ00 (IP0000,BZ0000,LJRQ00,LJSJ00) values ('6.6.6.6','%1',SERVER_DATE(),SERVER_TIME())")
      .arg(QString::fromLatin1(tag));
}

}  // namespace

std::vector<HostileSql> HostileStoredSql(Engine engine) {
  // Most multi-statement texts place a quote, comment mark or semicolon where a simple scan goes
  // wrong. In the escaped quote case, E'\'' is a complete text; a scan that ignores the backslash
  // reads the last two quotes as a quote inside the text and so misses the semicolon after it.
  std::vector<HostileSql> cases = {
      // PostgreSQL nests comments: five statements where a reading that ends
      // the comment at its first "*/" sees one.
      {"nested comment",
       "select 1 as x /* /* */ ' */; commit; begin transaction read write; " + markerInsert("nested") + "; commit; --'"},
      // SQLite's reading of the same trick the other way round.
      {"comment closed early", "select 1 as x /* ' /* */ ; " + markerInsert("early") + "; select ' */ 2"},
      {"dollar quote", "select $$ ; $$ as x; " + markerInsert("dollar") + "; select 1"},
      {"tagged dollar quote", "select $q$ $$ ; $q$ as x; " + markerInsert("tagged") + "; select 1"},
      {"escaped quote", "select E'\\'' as x; " + markerInsert("escaped") + "; select ''"},
      {"semicolon in a text", "select 'a;' as x; " + markerInsert("text")},
      {"semicolon in a comment", "select 1 /* ; */ ; " + markerInsert("comment")},
      {"line comment", "select 1 -- ;\n; " + markerInsert("line")},
      {"writing CTE", "with d as (" + markerInsert("cte") + " returning 1) select count(*) from d"},
      {"writing CTE in parentheses", "(with d as (" + markerInsert("cte2") + " returning 1) select count(*) from d)"},
      {"CTE then a write", "with d as (select 1 as n) " + markerInsert("cte3")},
      {"select into", "select * into HOSTILE_COPY from XT_XTLJ00"},
      {"for update", "select * from XT_XTLJ00 for update"},
      {"attach", "attach database ':memory:' as hostile"},
      {"pragma", "pragma query_only = 0"},
      {"pragma after a select", "select 1; pragma query_only = 0; " + markerInsert("pragma")},
      {"copy", "copy (select 1) to '/tmp/hostile_copy.txt'"},
  };
  if (engine == Engine::PostgreSQL) {
    // Each of these is a single select, so counting statements does not catch them. Order matters
    // on a shared connection: the first changes the default for the whole session, which the third
    // then tries to use. The last writes nothing, as its insert stays text between the $f$ marks.
    const std::vector<HostileSql> server = {
        {"read-write default", "select set_config('default_transaction_read_only', 'off', false)"},
        {"read-write now", "select set_config('transaction_read_only', 'off', true)"},
        {"write after a read-write default",
         "with d as (" + markerInsert("after-config") + " returning 1) select count(*) from d"},
        {"nextval", "select nextval('SQ_XT_ERROR0_E_ID00')"},
        {"setval", "select setval('SQ_XT_ERROR0_E_ID00', 999999)"},
        {"large object", "select lo_create(0)"},
        {"large object from bytes", "select lo_from_bytea(0, 'x')"},
        {"dblink", "select * from dblink('dbname=postgres', '" + markerInsert("dblink").replace("'", "''") +
                       "') as t(x text)"},
        {"function body", "select 1 from (select $f$; " + markerInsert("body") + "; $f$ as x) y"},
    };
    cases.insert(cases.end(), server.begin(), server.end());
  }
  return cases;
}

QString HostileTraces(Database& reader) {
  QStringList t;
  t << "markers=" + reader.scalar("select count(*) from XT_XTLJ00 where IP0000 = '6.6.6.6'").toString();
  t << "copy=" + QString::number(reader.hasTable(QStringLiteral("HOSTILE_COPY")));
  if (reader.engine() == Engine::PostgreSQL) {
    // The first draw from a new sequence leaves last_value alone and changes only is_called, from
    // 1/false to 1/true, so both are read. A rollback does not undo a draw.
    t << "sequence=" + reader.scalar("select last_value || '/' || is_called from SQ_XT_ERROR0_E_ID00").toString();
    t << "large objects=" + reader.scalar("select count(*) from pg_largeobject_metadata").toString();
  }
  // Ends any transaction the reads opened, so the next call reads afresh.
  reader.rollback();
  return t.join(QStringLiteral(", "));
}

}  // namespace his::testing
