// The text of a prepared line's amount as it goes into a request: the
// insurer compares it as written, so every shape of amount keeps one text.
#include <QSqlField>
#include <gtest/gtest.h>

#include "insurance/yb_field_map.h"

namespace his::insurance {
namespace {

TEST(YBPreparedValueTextTest, AmountsKeepTheirShortestText) {
  struct Case {
    double value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0.0, "0"},          {-0.0, "0"},           {3.0, "3"},           {12.5, "12.5"},
      {100.1, "100.1"},    {1.2345, "1.2345"},    {0.0001, "0.0001"},   {-0.0001, "-0.0001"},
      {-1.5, "-1.5"},      {-30.0, "-30"},        {1234567.89, "1234567.89"},
      {0.00004, "0"},      {-0.00004, "0"},       {2.00005, "2.0001"},  {99999999.99, "99999999.99"},
      {10.0, "10"},        {0.1, "0.1"},          {-1000.0001, "-1000.0001"},
  };
  for (const Case& c : cases) {
    QSqlField f(QStringLiteral("XMJE00"), QMetaType(QMetaType::Double));
    f.setValue(c.value);
    EXPECT_EQ(YBPreparedValueText(f), QString::fromLatin1(c.text)) << c.value;
  }
}

}  // namespace
}  // namespace his::insurance
