/*
 * Lets the user fill address edits from the address dictionary by moving one lookup control over
 * whichever edit asked for it. Space in a level edit leads through eventFilter to OpenFor, which
 * sets the filter and remembers the open chain and position; Enter in the lookup, or a real loss
 * of focus, leads to FinishLookup, which writes the name and id back. The ids kept per chain limit
 * the next level's offer, so levels work best filled from the top down. Text changes, picked or
 * typed, pass through LevelChanged, which rebuilds the full address.
 */
#include "patients/address_form.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "patients/address_service.h"

namespace his::patients {

// The lookup is borrowed, not owned: the picker reconfigures it, hides it and watches its events,
// but never deletes it.
AddressPicker::AddressPicker(TInputEditBDE* lookup, QObject* parent) : QObject(parent), lookup_(lookup) {
  // The id is the fourth column: the level edits read it from there.
  lookup_->QueryOption = TQueryOption::Over(kAddressTable,
                                            {"MC0000", "名称", "120", "是", "PY0000", "拼音码", "70", "是",
                                             "WB0000", "五笔码", "70", "是", "XXZDID", "编号", "60", "是"},
                                            "XXZDID", "MC0000", "PY0000", "WB0000");
  lookup_->InputFieldIndex = svPYM;
  lookup_->hide();
  lookup_->installEventFilter(this);
}

// Ids start at "0", one for each edit, so ids and levels share the same positions. The returned
// number is the chain's index in chains_, and chains are only ever appended, so it stays valid.
int AddressPicker::AddChain(const QList<QLineEdit*>& levels, QLineEdit* fullAddress, ChainKind kind) {
  Chain c;
  c.levels = levels;
  c.fullAddress = fullAddress;
  c.kind = kind;
  for (int i = 0; i < levels.size(); ++i) c.ids << QStringLiteral("0");
  chains_ << c;
  const int chain = chains_.size() - 1;
  for (int i = 0; i < levels.size(); ++i) {
    levels[i]->installEventFilter(this);
    // The lambda holds the chain's index, not a reference, because appending a further chain may
    // move the elements of chains_ in memory.
    connect(levels[i], &QLineEdit::textChanged, this, [this, chain, i] { LevelChanged(chain, i); });
  }
  return chain;
}

// A chain or position out of range reads as "0" instead of failing, because value() falls back to
// a default.
QString AddressPicker::Id(int chain, int position) const { return chains_.value(chain).ids.value(position, "0"); }

// Changes only the stored id, not the edit's text. A blank id is stored as "0", and a chain or
// position out of range is ignored.
void AddressPicker::SetId(int chain, int position, const QString& id) {
  if (chain < 0 || chain >= chains_.size() || position < 0 || position >= chains_[chain].ids.size()) return;
  chains_[chain].ids[position] = id.trimmed().isEmpty() ? QStringLiteral("0") : id.trimmed();
}

void AddressPicker::ResetIds() {
  for (Chain& c : chains_)
    for (QString& id : c.ids) id = QStringLiteral("0");
}

void AddressPicker::LevelChanged(int chain, int position) {
  Chain& c = chains_[chain];
  // A city belongs to its province, so a changed birthplace drops both the area's text and its id.
  // Clearing the area emits textChanged and re-enters this method with position 1, which does not
  // meet this condition, so the recursion ends there.
  if (c.kind == ChainKind::BirthplaceArea && position == 0 && c.levels.size() > 1) {
    c.levels[1]->clear();
    c.ids[1] = QStringLiteral("0");
  }
  if (!c.fullAddress) return;
  QStringList texts;
  bool any = false;
  for (QLineEdit* e : c.levels) {
    texts << e->text();
    any = any || !e->text().isEmpty();
  }
  // With every level empty the full address is left as it stands, so an address typed by hand
  // survives when no level is used.
  if (any) c.fullAddress->setText(JoinAddressLevels(texts));
}

// Position 0 is level 1 and has no parent. For position 2 the call is AddressLevelFilter(3,
// ids[1]): towns under the chosen city. Neither argument is range-checked, so callers must pass a
// valid chain and position.
void AddressPicker::OpenFor(int chain, int position) {
  const Chain& c = chains_[chain];
  QLineEdit* edit = c.levels[position];
  const AddressFilter f = c.kind == ChainKind::BirthplaceArea
                              ? (position == 0 ? AddressLevelFilter(1, "0") : AreaFilter(c.ids[0]))
                              : AddressLevelFilter(position + 1, position == 0 ? QStringLiteral("0") : c.ids[position - 1]);
  lookup_->QueryOption.FilterStr = f.text;
  lookup_->QueryOption.FilterBinds = f.binds;
  openChain_ = chain;
  openPosition_ = position;
  // Drops the fields of an earlier pick; otherwise FinishLookup could take them for a choice made
  // in this round.
  lookup_->ResultFields.clear();
  // Below the top level the lookup starts from what the edit holds.
  lookup_->setText(position == 0 ? QString() : edit->text());
  if (QWidget* host = lookup_->parentWidget())
    lookup_->setGeometry(QRect(edit->mapTo(host, QPoint(0, 0)), edit->size()));
  // The lookup must be visible before it can take the focus, and it is raised because it lies over
  // the level edit.
  lookup_->show();
  lookup_->raise();
  lookup_->setFocus(Qt::OtherFocusReason);
}

// Does nothing unless a lookup is open, so a second call for the same round is harmless.
void AddressPicker::FinishLookup() {
  if (openChain_ < 0) return;
  const int chain = openChain_;
  const int position = openPosition_;
  // Marked closed before anything else happens: hiding the lookup below makes it lose focus, and
  // that event would otherwise come back here through eventFilter.
  openChain_ = openPosition_ = -1;
  Chain& c = chains_[chain];
  // The village keeps no id: nothing lies below it.
  const bool keepsId = c.kind == ChainKind::BirthplaceArea || position < 3;
  // Text alone is no choice, since OpenFor may have copied it from the edit; the result fields
  // must be there too, at least four because the id is read at index 3.
  const bool chosen = !lookup_->text().trimmed().isEmpty() && lookup_->ResultFields.size() >= 4;
  if (chosen) {
    const QString name = lookup_->ResultFields.at(0);
    const QString id = lookup_->ResultFields.at(3);
    c.levels[position]->setText(name);
    if (keepsId) c.ids[position] = id;
  } else if (keepsId) {
    // Leaving without a choice keeps the edit's text but forgets its id, so the level below is no
    // longer tied to an earlier entry.
    c.ids[position] = QStringLiteral("0");
  }
  lookup_->ResultFields.clear();
  lookup_->clear();
  lookup_->hide();
  if (position + 1 < c.levels.size()) c.levels[position + 1]->setFocus(Qt::OtherFocusReason);
}

bool AddressPicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lookup_) {
    // Only keys and leaving matter; other events come while the lookup is taken apart.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusOut) return false;
    // While the popup is visible, neither Enter nor a focus loss ends the lookup here.
    const bool popupShown = lookup_->Popup() && lookup_->Popup()->isVisible();
    if (event->type() == QEvent::KeyPress && !popupShown) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && openChain_ >= 0) {
        FinishLookup();
        return true;
      }
    }
    if (event->type() == QEvent::FocusOut && openChain_ >= 0 && !popupShown) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Focus lost to a popup or to another window is only temporary, so the lookup stays open for
      // the user's return.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) FinishLookup();
    }
    return QObject::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    // The first chain holding the edit decides. Returning true swallows the key, so no space is
    // typed into the edit.
    for (int chain = 0; chain < chains_.size(); ++chain) {
      const int position = chains_[chain].levels.indexOf(qobject_cast<QLineEdit*>(watched));
      if (position < 0) continue;
      OpenFor(chain, position);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace his::patients
