#pragma once
// The demo hospital at scale: a year of patients and stays in every state
// (about 1,500 in hospital at scale 1), their deposit accounts with the
// payments and receipts behind the balances, a catalogue of about 100,000
// items and about 10 million charge lines in documents, a few stays of
// 20,000 lines, and the settlements of the discharged stays with their
// amounts by invoice item and their invoice papers (one settled stay of
// 20,000 lines among them). Four inpatient cashiers (the demo's own and three
// with their books) take the payments, papers and settlements in a rota of
// two shifts a day and hand in each of their days but the last. Beside the
// stays: the patients' work states (a few retired cadres, "离休"), the ward
// transfers, the cancelled admissions and discharges, the fee-category
// changes, the kept beds, the operations and a diagnosis of each stay.
//
// The data is a pure function of scale and seed: the generator hands every
// row to a sink, which either loads it (multi-row prepared inserts, one
// transaction per batch, never the per-row procedures) or digests it, so one
// seed and scale give the same data on both engines, and a test can check a
// database against the generator. The rows keep the procedures' invariants:
// document totals are the sums of their lines, an account's balance is the
// sum of its open payments and its pre-deducted balance that less the
// self-paid total of its unsettled documents, and every counter and sequence
// stands beyond the numbers used.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "core/db/database.h"

namespace his::schema {

struct ScaleOptions {
  double scale = 1.0;
  quint64 seed = 20260101;
  int batchRows = 200;          // rows per insert statement
  int rowsPerTransaction = 20000;
  // Lines of each of the few big stays still in hospital; 0: 20,000 at scale
  // 1 and in proportion below (a benchmark asks for its 20,000 at any scale).
  qint64 bigStayLines = 0;
};

// What a progress display is told: the stage, rows done and planned.
using ScaleProgress = std::function<void(const QString& stage, qint64 done, qint64 total)>;

// Column kinds of the generated tables, for canonical comparison.
enum class ColKind { Int, Text, Money };
struct ScaleTable {
  QString name;
  QStringList columns;
  QList<ColKind> kinds;
  QString key;  // the ordering column
};
const QList<ScaleTable>& ScaleTables();

class ScaleSink {
 public:
  virtual ~ScaleSink() = default;
  virtual void row(int table, const QVariantList& values) = 0;
  virtual void flush() {}
};

// Runs the generator into a sink; returns the number of rows per table.
QList<qint64> GenerateScaleData(const ScaleOptions& options, ScaleSink& sink, const ScaleProgress& progress = {});

// Loads the scaled demo into a database that holds the demo hospital
// (seedDemo) and no scaled data yet, then moves the sequences beyond it; then
// each cashier hands in every day of the data but the last, through
// SP_ZY_JKB000_REG000 (registerProcedures first), the slip from his stock.
void LoadScaleData(Database& db, const ScaleOptions& options, const ScaleProgress& progress = {});

// A digest (SHA-256, hex) of the generated rows, and of what a database holds
// in the generated tables above the demo's own rows; equal when the database
// holds exactly the generated data.
QByteArray DigestOfGeneration(const ScaleOptions& options);
QByteArray DigestOfDatabase(Database& db);

}  // namespace his::schema
