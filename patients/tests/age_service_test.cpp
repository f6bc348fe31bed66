#include <gtest/gtest.h>

#include "patients/age_service.h"

namespace his::patients {
namespace {

QDate D(const char* ymd) { return QDate::fromString(QString::fromLatin1(ymd), "yyyyMMdd"); }

struct PartsCase {
  const char* birth;
  const char* today;
  int years, months, days;
};

TEST(ShowAgeParts, CountsYearsMonthsAndDaysFromTheBirthDay) {
  const PartsCase cases[] = {
      {"20000315", "20260315", 26, 0, 0},   // the birthday itself
      {"20000315", "20260314", 25, 11, 27},  // the day before: 28 days of February - 15 + 14
      {"20000315", "20260415", 26, 1, 0},
      {"20000315", "20260420", 26, 1, 5},
      {"20000315", "20260101", 25, 9, 17},  // December 31 - 15 + 1
      {"20200131", "20200501", 0, 3, 1},    // the 31st seen on the 1st after a 30-day month: 0 + 1
      {"20200131", "20200301", 0, 1, 1},    // after February 2020 (29 days): 29 - 31 < 0 counts 0, + 1
      {"20200130", "20200301", 0, 1, 1},    // 29 - 30 < 0 -> 0, + 1
      {"20200129", "20200301", 0, 1, 1},    // 29 - 29 = 0, + 1
      {"20200128", "20200301", 0, 1, 2},    // 29 - 28 = 1, + 1
      {"20000229", "20260228", 25, 11, 30},  // a leap-day birth: 31 days of January - 29 + 28
      {"20000229", "20260301", 26, 0, 1},    // 28 - 29 < 0 -> 0, + 1; March counts the year
      {"20000229", "20240229", 24, 0, 0},
      {"20260314", "20260314", 0, 0, 0},
      {"20251231", "20260101", 0, 0, 1},  // across the year end
  };
  for (const PartsCase& c : cases) {
    const AgeParts a = ShowAgeParts(D(c.birth), D(c.today));
    EXPECT_EQ(a.years, c.years) << c.birth << " on " << c.today;
    EXPECT_EQ(a.months, c.months) << c.birth << " on " << c.today;
    EXPECT_EQ(a.days, c.days) << c.birth << " on " << c.today;
  }
}

struct FromAgeCase {
  const char* years;
  const char* months;
  const char* days;
  const char* today;
  const char* birth;
};

TEST(BirthDateFromAge, GoesBackMonthsThenDays) {
  const FromAgeCase cases[] = {
      {"0", "0", "5", "20260314", "20260309"},  // five days back
      {"0", "0", "14", "20260310", "20260224"},
      {"1", "2", "0", "20260314", "20250114"},
      {"30", "0", "0", "20260314", "19960314"},
      {"0", "1", "0", "20260331", "20260228"},  // a shorter month ends at its last day
      {"", "x", "3", "20260314", "20260311"},   // texts that are no numbers count 0
  };
  for (const FromAgeCase& c : cases) {
    EXPECT_EQ(BirthDateFromAge(c.years, c.months, c.days, D(c.today)), D(c.birth)) << c.years << "/" << c.months << "/"
                                                                              << c.days;
  }
  EXPECT_EQ(BirthDateFromAge("2", "", "", D("20260228")), D("20240228"));
}

TEST(YearsForRules, CountsMonthsOfThirtyPointFourFourDays) {
  // Born 2012-03-14: the 14th birthday is 5113 days later (three leap days),
  // but 168 months of 30.4375 days are 5113.5 days.
  const QDate birth = D("20120314");
  struct Case {
    const char* at;
    int years;
  };
  const Case cases[] = {
      {"2026-03-13T23:59:59", 13},
      {"2026-03-14T00:00:00", 13},  // the birthday's midnight is half a day short
      {"2026-03-14T11:59:59", 13},
      {"2026-03-14T12:00:00", 14},
      {"2026-03-15T00:00:00", 14},
      {"2012-03-14T00:00:00", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(YearsForRules(birth, QDateTime::fromString(c.at, Qt::ISODate)), c.years) << c.at;
  // Four leap days in the span: the birthday's midnight already counts.
  EXPECT_EQ(YearsForRules(D("20100314"), QDateTime::fromString("2024-03-14T00:00:00", Qt::ISODate)), 14);
}

TEST(BirthDateForTypedAge, GivesBackARememberedDateWithTheSameYears) {
  const QDate today = D("20260314");
  RememberedBirthDates r;
  r.cardBirth = D("19800520");
  r.cardYears = 45;
  r.dtptemp = D("19900101");
  r.dtptempYears = 36;
  EXPECT_EQ(BirthDateForTypedAge("45", "3", "0", today, r), r.cardBirth);
  EXPECT_EQ(BirthDateForTypedAge("36", "0", "9", today, r), r.dtptemp);
  EXPECT_EQ(BirthDateForTypedAge("20", "0", "0", today, r), D("20060314"));
  r.cardBirth = QDate();  // no card read: its years do not count
  r.cardYears = 20;
  EXPECT_EQ(BirthDateForTypedAge("20", "1", "0", today, r), D("20060214"));
}

}  // namespace
}  // namespace his::patients
