// The column chooser: the dialog lists hidden and shown columns by caption,
// moves them across and shows exactly the chosen ones, in the grid's order.
#include <QListWidget>
#include <memory>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/widgets/column_chooser.h"
#include "core/widgets/grid_model.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/recording_presenter.h"

namespace his {
namespace {

using testing::DialogAnswerer;

QStringList Items(const QListWidget* l) {
  QStringList out;
  for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
  return out;
}

// Five columns F0 to F4: F1 and F3 share the caption 姓名, and F4 (备注) starts hidden. The twins show
// what a lookup by caption does, the hidden one fills the left list.
class ColumnChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    std::vector<GridColumnSpec> cols;
    for (const char* c : {"住院号", "姓名", "金额", "姓名", "备注"}) {
      GridColumnSpec s;
      s.field = QString("F%1").arg(cols.size());
      s.caption = QString::fromUtf8(c);
      cols.push_back(s);
    }
    cols[4].visible = false;
    model.setColumns(cols);
    gridPtr = std::make_unique<TDBGridEh>();
    gridPtr->setGridModel(&model);
    agent.Source = gridPtr.get();
  }
  // Returns field names, not captions: with 姓名 used twice, a caption would not tell F1 from F3.
  QStringList Shown() const {
    QStringList out;
    for (int c = 0; c < model.columnCount(); ++c)
      if (!gridPtr->isColumnHidden(c)) out << model.column(c).field;
    return out;
  }
  // The order of the members matters: they are destroyed in reverse, so the agent goes before the
  // grid it points to, and the grid before its model.
  GridModel model;
  std::unique_ptr<TDBGridEh> gridPtr;
  TDBgridEhAgent agent;
  testing::RecordingPresenter presenter;
};

TEST_F(ColumnChooserTest, ChoicesShowExactlyTheChosenColumnsInGridOrder) {
  struct Case {
    const char* what;
    std::function<void(TDBgridEhAgent&)> act;
    QStringList shown;
  };
  const QList<Case> cases = {
      {"the lists as the grid stands; cancel changes nothing",
       [](TDBgridEhAgent& a) {
         EXPECT_EQ(Items(a.lbLeft), QStringList{"备注"});
         EXPECT_EQ(Items(a.lbRight), (QStringList{"住院号", "姓名", "金额", "姓名"}));
         a.btnCancel->click();
       },
       {"F0", "F1", "F2", "F3"}},
      {"all to the left then OK: an empty choice changes nothing",
       [](TDBgridEhAgent& a) {
         a.btnAllLeft->click();
         EXPECT_EQ(a.lbRight->count(), 0);
         a.btnOK->click();
       },
       {"F0", "F1", "F2", "F3"}},
      {"twin captions: the first column bearing it is shown",
       [](TDBgridEhAgent& a) {
         a.btnAllLeft->click();
         // Both twins are moved right, yet on OK both captions lead to F1, so F3 ends up hidden.
         for (QListWidgetItem* i : a.lbLeft->findItems("姓名", Qt::MatchExactly)) i->setSelected(true);
         a.btnRight->click();  // both 姓名 items
         EXPECT_EQ(Items(a.lbRight), (QStringList{"姓名", "姓名"}));
         a.btnOK->click();
       },
       {"F1"}},
      {"the chosen order does not reorder the grid",
       [](TDBgridEhAgent& a) {
         a.btnAllLeft->click();
         for (const char* c : {"备注", "住院号"})
           for (int i = 0; i < a.lbLeft->count(); ++i)
             if (a.lbLeft->item(i)->text() == QString::fromUtf8(c)) {
               // Leaves one current item and no selection, the state in which btnRight falls back
               // to the current item. The move shortens lbLeft, so the loop stops after it.
               a.lbLeft->clearSelection();
               a.lbLeft->setCurrentRow(i, QItemSelectionModel::NoUpdate);
               a.btnRight->click();  // nothing selected: the focused item moves
               break;
             }
         EXPECT_EQ(Items(a.lbRight), (QStringList{"备注", "住院号"}));
         a.btnOK->click();
       },
       {"F0", "F4"}},
  };
  // The cases share one grid. The first relies on F0 to F3 being shown, as the fixture leaves
  // them; the others begin with btnAllLeft and so do not depend on what the case before left.
  for (const Case& c : cases) {
    DialogAnswerer answerer;
    answerer.answer({[&](QDialog*) { c.act(agent); }});
    agent.ShowOptions();
    EXPECT_EQ(answerer.titles, QStringList{"设置选项"}) << c.what;
    EXPECT_EQ(Shown(), c.shown) << c.what;
    // Each turn ends with read() false, and the next calls ShowOptions without AgentCreate, so the
    // chooser has to read the grid again by itself.
    EXPECT_FALSE(agent.read()) << c.what;
  }
  EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(ColumnChooserTest, AGridWithoutColumnsLeavesTheChooserIdle) {
  GridModel empty;
  TDBGridEh bare;
  bare.setGridModel(&empty);
  agent.Source = &bare;
  DialogAnswerer answerer;
  answerer.answer({});
  agent.AgentCreate();
  EXPECT_FALSE(agent.read());
  agent.ShowOptions();
  EXPECT_TRUE(answerer.titles.isEmpty());
  // A missing Source brings a message, unlike a grid without columns. Setting it to null also
  // drops the pointer to bare, which is destroyed before the agent.
  agent.Source = nullptr;
  agent.ShowOptions();
  EXPECT_EQ(presenter.texts(), QStringList{"请先运行此对象的AgentCreate过程!"});
}

TEST_F(ColumnChooserTest, AgentCreateReadsCaptionsFieldsAndWidths) {
  agent.AgentCreate();
  ASSERT_TRUE(agent.read());
  EXPECT_EQ(agent.captions(), (QStringList{"住院号", "姓名", "金额", "姓名", "备注"}));
  EXPECT_EQ(agent.fieldNames().first(), "F0");
  // Five widths: the hidden 备注 is read as well as the four shown columns.
  EXPECT_EQ(agent.widths().size(), 5);
  EXPECT_FALSE(agent.dialog()->isVisible());
}

}  // namespace
}  // namespace his
