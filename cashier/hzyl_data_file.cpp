/*
 * Builds the cooperative scheme's file for one settlement and tells the cashier how it went.
 * MakeHZYLDataFile does the work without any message: it checks the patient and the stay, finds
 * the invoice serial, prepares the folder, gathers the whole content in memory and only then
 * writes. Its result says whether there was nothing to do, a refusal or a file. WriteHZYLDataFile
 * wraps it with the session's settings, ends the transaction the reading opened and shows the
 * message that fits the result.
 */
#include "cashier/hzyl_data_file.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>

#include "core/base/app_paths.h"
#include "core/base/code_page.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"

namespace his::cashier {

namespace {

const QString kErrorTitle = QStringLiteral("合作医疗接口提示错误");
const QString kFolderTitle = QStringLiteral("合作医疗接口提示");
const QString kFailedCaption = QStringLiteral("接口文件生成失败！");

// A text that is no whole number gives 0 as well, because toLongLong returns 0 when it fails.
qint64 Id(const QString& text) { return text.trimmed().isEmpty() ? 0 : text.trimmed().toLongLong(); }

HZYLFileResult Refused(const QString& caption, const QString& message) {
  HZYLFileResult r;
  r.kind = HZYLFileResult::Refused;
  r.caption = caption;
  r.message = message;
  return r;
}

// For refusals that name charge items: the reason, a blank line, then the items joined by commas,
// shown in the error dialog instead of the plain box.
HZYLFileResult ListRefused(const QString& why, const QStringList& items) {
  HZYLFileResult r = Refused(kFailedCaption, QStringLiteral("农村合作医疗接口文件生成失败！") + why +
                                                 QStringLiteral("\r\n\r\n") + items.join(QLatin1Char(',')));
  r.dialog = true;
  r.detail = QStringLiteral(" ");
  return r;
}

// A number as the database holds it, without the scale's trailing zeros;
// anything else as it is.
QString Plain(const QVariant& v) {
  if (v.isNull()) return {};
  const QString text = v.toString().trimmed();
  bool number = false;
  text.toDouble(&number);
  // Without a decimal point the zeros count, so "100" must stay "100". An exponent form is left
  // alone too, since cutting zeros off its end would change the value.
  if (!number || !text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return text;
  // "12.500" becomes "12.5" and "3.00" becomes "3". ".00" is used up entirely and comes back as
  // "0".
  QString t = text;
  while (t.endsWith(QLatin1Char('0'))) t.chop(1);
  if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  return t.isEmpty() || t == QLatin1String("-") ? QStringLiteral("0") : t;
}

// A name that would lead the file out of its folder, or is none.
bool UnsafeInPath(const QString& part) {
  return part.isEmpty() || part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')) ||
         part.contains(QStringLiteral("..")) || part.contains(QLatin1Char('\0'));
}

// mkdir creates one level only, so the parent folder must exist already. That is why the caller
// makes the data folder before the certificate's folder in it.
bool MakeFolder(const QString& folder) {
  QDir dir(folder);
  return dir.exists() || QDir().mkdir(folder);
}

}  // namespace

// The code page is not among the parameters read here; it keeps the default of HZYLSettings.
HZYLSettings SessionHZYLSettings() {
  HZYLSettings s;
  s.on = Params().ParamHZYL_SFQYHZYLJK.trimmed();
  // A relative folder lies in the program folder.
  s.dataPath = QDir(programDir()).absoluteFilePath(Params().ParamHZYL_DATAPATH.trimmed());
  s.feeCategory = Params().ParamHZYL_HZYLBRFB.trimmed();
  return s;
}

HZYLFileResult MakeHZYLDataFile(Database& db, const HZYLSettings& s, const QString& patientText,
                                const QString& stayText, const QString& settlementText) {
  // A default-built result is Silent, so each bare return {} in this function means nothing to
  // write and nothing to say.
  if (s.on.toUpper() == QLatin1String("N")) return {};
  const qint64 stay = Id(stayText), patient = Id(patientText), settlement = Id(settlementText);
  QSqlQuery q = db.select("select CYRQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
  if (!q.next())
    return Refused(kErrorTitle, QStringLiteral("查找不到ZY_BRXXB0.ZYID00=%1的记录!").arg(stay));
  const QString discharged = q.value(0).toString().trimmed();
  q.finish();
  if (discharged.isEmpty()) return {};
  QSqlQuery p = db.select("select BRXM00, BRGFZH, FBBH00 from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", patient}});
  if (!p.next())
    return Refused(kErrorTitle, QStringLiteral("查找不到BM_BRXXB0.BRID00=%1的记录!").arg(patient));
  const QString name = p.value(0).toString().trimmed(), certificate = p.value(1).toString().trimmed();
  const QString fee = p.value(2).toString().trimmed();
  p.finish();
  // The category is compared before the certificate is looked at, so a patient outside the scheme
  // is never refused for lacking one.
  if (fee != s.feeCategory.trimmed()) return {};
  if (certificate == QLatin1String("0"))
    return Refused(kErrorTitle, QStringLiteral("该病人没有对应的医疗证号!,合作医疗接口数据生成中止."));
  // An empty certificate or name is refused here as well, since both become parts of the path.
  if (UnsafeInPath(certificate) || UnsafeInPath(name))
    return Refused(kErrorTitle, QStringLiteral("该病人的医疗证号[%1]或姓名[%2]不能用作文件名!,合作医疗接口数据生成中止.")
                                    .arg(certificate, name));
  // The two must also be expressible in the scheme's code page, although they appear in the file's
  // name and not in its first line.
  if (!EncodeExactly(certificate, s.codePage) || !EncodeExactly(name, s.codePage))
    return Refused(kErrorTitle, QStringLiteral("该病人的医疗证号[%1]或姓名[%2]含有合作医疗接口不能表示的字符!,合作医疗接口数据生成中止.")
                                    .arg(certificate, name));
  // The settlement's paper: its own, or the first of a split invoice whose
  // papers name it.
  QSqlQuery f = db.select("select A.PJXH00 from ZY_PJSYQK A, ZY_JZB000 B where B.JZDH00 = :lvJZDH00 and B.PJH000 <> 0 "
                          "and (A.PJH000 = B.PJH000 or A.FZPJH0 = B.PJH000) "
                          "order by case when A.PJH000 = B.PJH000 then 0 else 1 end",
                          {{":lvJZDH00", settlement}});
  if (!f.next()) return Refused(kErrorTitle, QStringLiteral("查找不到对应的发票信息! "));
  QString serial = f.value(0).toString().trimmed();
  f.finish();
  if (serial == QLatin1String("0")) serial = QString::number(settlement);

  const QString root = s.dataPath;
  if (!MakeFolder(root))
    return Refused(kFolderTitle, QStringLiteral("合作医疗交换文件的目录") + root + QStringLiteral("创建不成功,请与系统管理员联系!"));
  const QString folder = QDir(root).filePath(certificate);
  if (!MakeFolder(folder))
    return Refused(kFolderTitle, QStringLiteral("合作医疗交换文件的目录") + folder + QStringLiteral("创建不成功,请与系统管理员联系!"));
  const QString path = QDir(folder).filePath(certificate + QLatin1Char('_') + name + QStringLiteral(".hzyl"));
  // The old file goes before the charges are checked, so after a later refusal no outdated file is
  // taken for the new one. It also clears the way for the rename at the end, because QFile::rename
  // does not overwrite an existing file.
  QFile::remove(path);

  const QString day = discharged.left(8);
  QByteArray out;
  CodePageEncoder encoder(s.codePage);
  // Adds the text to out in the scheme's code page: first through the running encoder, then, if
  // that declines, as a whole through EncodeExactly. It returns false when both decline.
  const auto append = [&](const QString& text) {
    if (encoder.Append(text, out)) return true;
    const std::optional<QByteArray> whole = EncodeExactly(text, s.codePage);
    if (!whole) return false;
    out += *whole;
    return true;
  };
  append(day.left(4) + QLatin1Char('-') + day.mid(4, 2) + QLatin1Char('-') + day.mid(6, 2) + QLatin1Char(';') + serial +
         QStringLiteral("\r\n"));
  // The loop goes through every charge and collects the offending items by kind, so the cashier
  // sees all items of a kind at once. One item can stand in several lists.
  QStringList noCategory, badRatio, separators, uncarried;
  QSqlQuery l = db.select("select xmmc00, xmbh00, fpmc00, fpbh00, xmgg00, xmsl00, xmdw00, xmdj00, jmbl00, sfybxm, czrqsj "
                          "from vw_zy_rqdmx4 where zyid00 = :lvZYID00 order by czrqsj, mxid00",
                          {{":lvZYID00", stay}});
  QStringList values;
  while (l.next()) {
    const QString item = l.value(0).toString().trimmed();
    if (l.value(3).toString().trimmed().isEmpty()) noCategory << item;
    // A null comes back as 0 from some drivers: it is no ratio either.
    bool ratio = !l.value(8).isNull();
    // Only the success flag matters here; the number itself is dropped.
    if (ratio) l.value(8).toString().trimmed().toDouble(&ratio);
    if (!ratio) badRatio << item;
    values.clear();
    // Columns 5, 7 and 8 are xmsl00, xmdj00 and jmbl00, which lose trailing zeros through Plain. A
    // null becomes an empty text, so the line keeps its eleven places.
    for (int i = 0; i < 11; ++i)
      values << (i == 5 || i == 7 || i == 8 ? Plain(l.value(i)) : l.value(i).isNull() ? QString() : l.value(i).toString());
    const QString line = values.join(QLatin1Char(';'));
    // The single values are searched, not the joined line, which always holds semicolons of its
    // own. A semicolon inside a value would move all later places by one.
    bool held = false;
    for (const QString& v : values)
      held = held || v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n'));
    if (held) separators << item;
    if (!append(line) || !append(QStringLiteral("\r\n"))) uncarried << item;
  }
  l.finish();
  // Nothing has been written yet, so a refusal here leaves no new file. The kinds are reported in
  // this order and only the first one found is shown; the next turns up on the following attempt.
  if (!noCategory.isEmpty()) return ListRefused(QStringLiteral("以下药品项目对应的类别代码为空!"), noCategory);
  if (!badRatio.isEmpty()) return ListRefused(QStringLiteral("以下药品项目设置的减免比例有错!"), badRatio);
  if (!separators.isEmpty()) return ListRefused(QStringLiteral("以下药品项目的内容含有分号或换行符!"), separators);
  if (!uncarried.isEmpty()) return ListRefused(QStringLiteral("以下药品项目的内容含有接口不能表示的字符!"), uncarried);

  // Written beside its name and renamed into place: the scheme's program
  // never reads half a file.
  const QString part = path + QStringLiteral(".part");
  QFile file(part);
  // Comparing the count written and flushing catches a write that fails part way, for instance on
  // a full disk, before the file gets its final name.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size() || !file.flush()) {
    file.close();
    QFile::remove(part);
    return Refused(kFolderTitle, QStringLiteral("合作医疗交换文件") + path + QStringLiteral("写入不成功,请与系统管理员联系!"));
  }
  // Closed before the rename, because Windows does not rename a file that is held open.
  file.close();
  if (!QFile::rename(part, path)) {
    QFile::remove(part);
    return Refused(kFolderTitle, QStringLiteral("合作医疗交换文件") + path + QStringLiteral("写入不成功,请与系统管理员联系!"));
  }
  HZYLFileResult r;
  r.kind = HZYLFileResult::Written;
  r.message = QStringLiteral("农村合作医疗接口文件生成成功！");
  r.path = path;
  return r;
}

void WriteHZYLDataFile(const QString& patient, const QString& stay, const QString& settlement) {
  Database& db = HisDb();
  HZYLFileResult r;
  try {
    r = MakeHZYLDataFile(db, SessionHZYLSettings(), patient, stay, settlement);
  } catch (...) {
    // Only a transaction that holds no writes is ended here. Pending writes of the caller are
    // neither rolled back nor committed; the caller decides about them once the exception reaches
    // it.
    if (db.inTransaction() && !db.holdsWrites()) db.rollback();
    throw;
  }
  // What it read must not hold the desk's session open.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  // The messages come after the transaction has ended, so a box left open on the desk keeps none
  // waiting.
  switch (r.kind) {
    case HZYLFileResult::Silent:
      return;
    case HZYLFileResult::Refused:
      if (r.dialog)
        ShowMessageDialog(r.caption, r.message, r.detail);
      else
        ShowCaptionedBox(r.caption, r.message, BoxError);
      return;
    case HZYLFileResult::Written:
      ShowMessageBox(r.message, BoxPlain);
      return;
  }
}

}  // namespace his::cashier
