#pragma once
// The insurance client program as the admission sees it: answers from a
// script and remembers what it was asked.
#include <QList>
#include <functional>

#include "patients/admission_service.h"

namespace his::patients::testing_support {

class ScriptedInsurer : public InsuranceRegistrar {
 public:
  InsuranceReply reply;
  bool confirmCancel = true;
  std::function<void()> duringRegistration;
  QList<InsuredStay> registered, cancelled;

  InsuranceReply RegisterStay(const InsuredStay& stay) override {
    registered << stay;
    if (duringRegistration) duringRegistration();
    return reply;
  }
  bool CancelStay(const InsuredStay& stay, QString* message) override {
    cancelled << stay;
    *message = confirmCancel ? QStringLiteral("取消成功") : QStringLiteral("无应答");
    return confirmCancel;
  }
};

}  // namespace his::patients::testing_support
