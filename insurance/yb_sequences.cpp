/*
 * Connects the insurance exchange sequences to the running session: the request files, reply
 * waiting, dialogs and exchange directory they work with. SessionYBCycle packs these as callbacks,
 * and the short overloads at the end pass them on with the session's exchange values.
 * PointRailwayYB switches the directory and the railway flag together.
 */
#include "insurance/yb_sequences.h"

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his::insurance {

YBCycle SessionYBCycle(const YBWaitOptions& waitOptions) {
  YBCycle c;
  c.write = [](const QString& op, const QString& stay, const QString& flag, const QString& kind) {
    return WriteYBRequestFile(op, stay, flag, kind);
  };
  // The options are captured by copy, so the returned cycle may outlive the caller's argument.
  c.wait = [waitOptions](const QString& timer) { return WaitForYBReply(timer, waitOptions); };
  c.clear = [] { ClearYBReplyFields(); };
  c.ask = [](const QString& text, const QString& caption) { return AskYesNo(text, caption); };
  c.input = [](const QString& prompt, QString* text) { return ShowInputBox(prompt, text); };
  c.notice = [](const QString& caption, const QString& text) { ShowCaptionedBox(caption, text, BoxPlain); };
  c.pointRailway = [](bool railway) { PointRailwayYB(railway); };
  return c;
}

bool& RailwayYBConfirmed() {
  // One value for the whole process; callers get a reference and can change it.
  static bool railway = false;
  return railway;
}

void PointRailwayYB(bool railway) {
  SessionState& s = Session();
  // False restores the original directory, so a railway exchange does not leave later ones pointed
  // at its folder.
  s.YBExchangeDir = railway ? s.TLExchangeDir : s.YBExchangeDirOrig;
  RailwayYBConfirmed() = railway;
}

bool SwipeYBCardForAdmission(std::optional<bool> railwayPatient) {
  SwipeSettings s;
  s.railwayPatient = railwayPatient;
  s.paramSFXMYBJK = Params().ParamSFXMYBJK;
  s.hasRailwayYB = Params().HasRailwayYB;
  return SwipeYBCardForAdmission(YB(), SessionYBCycle(), s);
}

bool ReverseYBUploads(const QString& cardNo, qint64 settlementNo, qint64 stayId) {
  return ReverseYBUploads(HisDb(), YB(), SessionYBCycle(), cardNo, settlementNo, stayId);
}

}  // namespace his::insurance
