#pragma once
// The card and payment-device forms of the insurance subsystem, and the card
// reading the core's login and lock screens read employee cards through.

namespace his::insurance {

// Registers "读卡设置" and installs the card reading, the card-kind styling
// of card-number edits and the identity-card reader's start-up check.
void RegisterInsuranceDeviceForms();

}  // namespace his::insurance
