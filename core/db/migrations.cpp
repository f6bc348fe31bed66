/*
 * Cuts migration scripts into statements and runs those above the newest recorded number, each
 * script in a transaction of its own. applyMigrations makes sure the bookkeeping tables exist,
 * checks the numbering, then hands each script to splitSqlStatements and each statement to
 * runStatement, which rewrites the forms SQLite lacks. The state shared between runs lives in the
 * database: XT_SCHEMA_MIGRATION says how far the schema has come, so the tables must stand before
 * the versions are read, and the checks must pass before a script runs.
 */
#include "core/db/migrations.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

#include "core/db/transaction_guard.h"

namespace his {

// A single pass over the characters, with the state carried from line to line. Each open state
// (body, comment, text, name) handles its character and continues, so only plain SQL reaches the
// keyword and ";" tests at the bottom.
QStringList splitSqlStatements(const QString& script, bool nestedComments) {
  QStringList out;
  QString cur;
  // Where the scan stands: in a quoted text (with backslash escapes when it
  // was written E'...'), a quoted name, a /* comment */ (how deep, where
  // comments nest) or a $tag$ body.
  bool inQuote = false;
  bool quoteEscapes = false;
  bool inName = false;
  int commentDepth = 0;
  QString dollarTag;  // non-empty while inside $tag$ ... $tag$
  // Open BEGIN and CASE blocks of a trigger; a ";" ends the statement only at zero.
  int beginDepth = 0;
  const QStringList lines = script.split('\n');
  for (const QString& rawLine : lines) {
    const QString line = rawLine;
    // Only with nothing open: inside a quoted text or a $tag$ body a line starting with "--" is
    // content and must be kept.
    if (!inQuote && !inName && !commentDepth && dollarTag.isEmpty() && line.trimmed().startsWith("--")) continue;
    for (int i = 0; i < line.size(); ++i) {
      const QChar c = line.at(i);
      cur += c;
      if (!dollarTag.isEmpty()) {
        // The "$" is already in cur, so the rest of the tag is added and i moves to its last
        // character: for "$fn$" that is "fn$" and three steps.
        if (c == '$' && line.mid(i, dollarTag.size()) == dollarTag) {
          cur += line.mid(i + 1, dollarTag.size() - 1);
          i += dollarTag.size() - 1;
          dollarTag.clear();
        }
        continue;
      }
      if (commentDepth) {
        if (c == '*' && i + 1 < line.size() && line.at(i + 1) == '/') {
          cur += '/';
          ++i;
          --commentDepth;
        } else if (nestedComments && c == '/' && i + 1 < line.size() && line.at(i + 1) == '*') {
          cur += '*';
          ++i;
          ++commentDepth;
        }
        continue;
      }
      if (inQuote) {
        // The escaped character is taken along unread, so the quote in E'it\'s' does not close the
        // text.
        if (quoteEscapes && c == '\\' && i + 1 < line.size()) {
          cur += line.at(++i);
        } else if (c == '\'') {
          inQuote = false;
        }
        continue;
      }
      if (inName) {
        // A doubled "" closes the name and opens it again at the next character, which leaves no
        // gap for a ";" to be seen in.
        if (c == '"') inName = false;
        continue;
      }
      if (c == '\'') {
        inQuote = true;
        // The E counts only as a word of its own: E'a\'b' takes escapes, while in typE'x' it is
        // the tail of a name. i == 1 keeps at(i - 2) inside the line.
        quoteEscapes = i > 0 && (line.at(i - 1) == 'E' || line.at(i - 1) == 'e') &&
                       (i == 1 || !(line.at(i - 2).isLetterOrNumber() || line.at(i - 2) == '_'));
        continue;
      }
      if (c == '"') { inName = true; continue; }
      if (c == '/' && i + 1 < line.size() && line.at(i + 1) == '*') {
        cur += '*';
        ++i;
        commentDepth = 1;
        continue;
      }
      if (c == '-' && i + 1 < line.size() && line.at(i + 1) == '-') {
        // Takes back the first dash, already copied. The line break is still added below, so the
        // words on either side of the comment stay apart.
        cur.chop(1);
        break;
      }
      // A "$" that continues a name ("a$$") is part of the name, never the
      // start of a dollar-quoted text: the server reads it so.
      const bool continuesName =
          i > 0 && (line.at(i - 1).isLetterOrNumber() || line.at(i - 1) == '_' || line.at(i - 1) == '$');
      if (c == '$' && !continuesName) {
        // The tag may be empty ("$$") but cannot start with a digit, so a parameter such as "$1"
        // stays ordinary text.
        static const QRegularExpression tagRe("^\\$([A-Za-z_][A-Za-z0-9_]*)?\\$");
        const auto m = tagRe.match(line.mid(i));
        if (m.hasMatch()) {
          dollarTag = m.captured(0);
          cur += dollarTag.mid(1);
          i += dollarTag.size() - 1;
          continue;
        }
      }
      if (c.isLetter() && (i == 0 || !line.at(i - 1).isLetterOrNumber())) {
        static const QRegularExpression wordRe("^[A-Za-z_]+");
        const QString w = wordRe.match(line.mid(i)).captured(0).toUpper();
        // CASE is counted because it too closes with END. In "BEGIN update T set A = case when B
        // then 1 end; END;" the depth goes 1, 2, 1, 0: the first ";" stays in the trigger and the
        // last one ends it. Without CASE the first would cut it.
        if (w == "BEGIN" && cur.trimmed().toUpper().startsWith("CREATE TRIGGER")) ++beginDepth;
        else if (w == "CASE" && beginDepth > 0) ++beginDepth;
        else if (w == "END" && beginDepth > 0) --beginDepth;
      }
      if (c == ';' && beginDepth == 0) {
        cur.chop(1);
        if (!cur.trimmed().isEmpty()) out << cur.trimmed();
        cur.clear();
      }
    }
    // Puts back the break that split() took away, so texts and bodies spanning lines keep their
    // content.
    cur += '\n';
  }
  // The last statement needs no closing ";".
  if (!cur.trimmed().isEmpty()) out << cur.trimmed();
  return out;
}

namespace {

void ensureBookkeeping(Database& db) {
  if (!db.hasTable("XT_SCHEMA_MIGRATION")) {
    db.exec("create table XT_SCHEMA_MIGRATION (VERSION integer primary key, NAME varchar(200) not null, "
            "APPLIED varchar(20) not null)");
  }
  if (db.engine() == Engine::SQLite && !db.hasTable("XT_SEQUENCE")) {
    db.exec("create table XT_SEQUENCE (NAME varchar(60) primary key, LAST_VALUE bigint not null, "
            "INCREMENT_BY bigint not null)");
  }
  // Committed at once, so that the rollback in applyMigrations does not take the new tables away.
  db.commit();
}

// Rewrites apply on SQLite only; PostgreSQL gets each statement as written.
void runStatement(Database& db, const QString& stmt) {
  static const QRegularExpression seqRe(
      "^\\s*CREATE\\s+SEQUENCE\\s+([A-Za-z0-9_]+)(?:\\s+START\\s+WITH\\s+(-?\\d+))?"
      "(?:\\s+INCREMENT\\s+BY\\s+(-?\\d+))?\\s*$",
      QRegularExpression::CaseInsensitiveOption);
  // SQLite has no "create or replace view": the view is dropped and created
  // anew (SQLite does not hold the views built on it to the old one, while
  // PostgreSQL replaces it in place as long as its columns stay the same).
  static const QRegularExpression replaceViewRe("^\\s*CREATE\\s+OR\\s+REPLACE\\s+(VIEW\\s+([A-Za-z0-9_]+))",
                                                QRegularExpression::CaseInsensitiveOption);
  if (const auto v = replaceViewRe.match(stmt); v.hasMatch() && db.engine() == Engine::SQLite) {
    db.exec("drop view if exists " + v.captured(2));
    // "create or replace view V as select 1" becomes "drop view if exists V" and "create VIEW V as
    // select 1", the word VIEW and the name being copied as the script spells them.
    db.exec("create " + v.captured(1) + stmt.mid(v.capturedEnd(1)));
    return;
  }
  const auto m = seqRe.match(stmt);
  if (m.hasMatch() && db.engine() == Engine::SQLite) {
    const qint64 start = m.captured(2).isEmpty() ? 1 : m.captured(2).toLongLong();
    const qint64 step = m.captured(3).isEmpty() ? 1 : m.captured(3).toLongLong();
    // The row holds the value one step before the first: START WITH 100 INCREMENT BY 5 stores 95,
    // and adding the step gives 100.
    db.exec("insert into XT_SEQUENCE (NAME, LAST_VALUE, INCREMENT_BY) values (upper(:n), :v, :s)",
            {{":n", m.captured(1)}, {":v", start - step}, {":s", step}});
    return;
  }
  db.exec(stmt);
}

}  // namespace

// Gives 0 both for a database without the table and for an empty table.
int currentMigration(Database& db) {
  if (!db.hasTable("XT_SCHEMA_MIGRATION")) return 0;
  return db.scalar("select coalesce(max(VERSION), 0) from XT_SCHEMA_MIGRATION").toInt();
}

// Stops at the first failing migration by throwing; those committed before it stay, and the next
// run goes on from there.
int applyMigrations(Database& db, QList<Migration> migrations) {
  ensureBookkeeping(db);
  // Sorting also brings equal numbers side by side, so the check below need only compare
  // neighbours.
  std::sort(migrations.begin(), migrations.end(),
            [](const Migration& a, const Migration& b) { return a.number < b.number; });
  for (int i = 1; i < migrations.size(); ++i)
    if (migrations[i].number == migrations[i - 1].number)
      throw DbError("two migrations carry the number " + migrationFileName(migrations[i]) + ": " +
                    migrationFileName(migrations[i - 1]) + " and " + migrationFileName(migrations[i]) +
                    "; give the newer one the next free number");
  QSet<int> applied;
  {
    QSqlQuery q = db.select("select VERSION from XT_SCHEMA_MIGRATION");
    while (q.next()) applied.insert(q.value(0).toInt());
  }
  db.rollback();
  // Zero stands for "nothing applied", so numbering has to start at 1.
  int done = applied.isEmpty() ? 0 : *std::max_element(applied.begin(), applied.end());
  // The schema only moves forward: a migration slipped in below the newest one
  // applied would never run on the databases already past it, so it is refused
  // everywhere rather than left to differ between old and new databases.
  for (const Migration& m : migrations)
    if (m.number < done && !applied.contains(m.number))
      throw DbError("migration " + migrationFileName(m) + " lies below the newest applied migration " +
                    QString::number(done).rightJustified(4, '0') +
                    " and would never run here; number it above the highest migration");
  for (const Migration& m : migrations) {
    if (m.number <= done) continue;
    TransactionGuard tx(db);
    try {
      for (const QString& stmt : splitSqlStatements(m.sql, db.engine() == Engine::PostgreSQL)) runStatement(db, stmt);
      // Written in the same transaction as the statements, so a migration and its record are kept
      // or lost together.
      db.exec("insert into XT_SCHEMA_MIGRATION (VERSION, NAME, APPLIED) values (:v, :n, :a)",
              {{":v", m.number}, {":n", m.name},
               {":a", QDateTime::currentDateTime().toString("yyyyMMddHHmmss")}});
      tx.commit();
    } catch (const DbError& e) {
      throw DbError("migration " + migrationFileName(m) + ": " + e.text(), e.sql());
    }
    done = m.number;
  }
  return done;
}

// Number 7 named "add_ward" gives "0007_add_ward"; a number over four digits is written in full.
QString migrationFileName(const Migration& m) {
  return QString::number(m.number).rightJustified(4, '0') + "_" + m.name;
}

}  // namespace his
