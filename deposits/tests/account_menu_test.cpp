// Every desk of the accounts, guarantees, arrears and reminders is reachable
// from the main window's menu: its command names a form the deposits register
// by class, which opens with the caption the command's mode word gives it.
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "core/rights/command_table.h"
#include "core/rights/form_registry.h"
#include "correction_test_support.h"

namespace his::deposits {
void RegisterDepositsForms();

namespace {

using namespace testing_support;

class AccountMenuTest : public CorrectionDbTest {};

TEST_P(AccountMenuTest, EachCommandOpensItsFormWithItsCaption) {
  RegisterDepositsForms();
  struct Case {
    const char* action;
    const char* caption;
  };
  const Case cases[] = {
      {"Action_BR_ZHXX00", "住院病人账户维护"},     {"Action_ZY_TYDWYJJCZ", "特约单位预交金充值"},
      {"Action_ZY_Manage", "住院预交金担保管理"},   {"Action_ZY_QFCYGL", "住院预交金欠费管理"},
      {"Action_ZY_QFSetup", "住院费用担保设置"},    {"Action_ZY_ZYQF", "住院费用欠费设置"},
      {"Action_FY_QFCY", "欠费出院病人稽核"},       {"Action_CW_YJJ", "住院预交金设置"},
      {"Action_BR_YYJ_CJ", "预交金催交病人列表"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const CommandDef* command = FindCommand(QString::fromLatin1(c.action));
    ASSERT_NE(command, nullptr);
    const QString formClass = QString::fromLatin1(command->formClass);
    ASSERT_TRUE(IsFormRegistered(formClass));
    std::unique_ptr<QWidget> form(CreateRegisteredForm(formClass));
    ASSERT_NE(form, nullptr);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(form->objectName(), formClass.mid(1));  // named as the program names its windows
    if (command->mode) SetFormMode(formClass, form.get(), QString::fromUtf8(command->mode));
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
  }
}

HIS_INSTANTIATE_DB_TEST(AccountMenuTest);

}  // namespace
}  // namespace his::deposits
