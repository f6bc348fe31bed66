#pragma once
// System parameters: the parameter store of one system code and the typed
// session values loaded from the catalogue at every log-in.

#include <QString>

namespace his {

// Loads the operator settings and the catalogue's typed values (the main
// window's start checks call it at every log-in). Throws on a failure, leaving
// the previously loaded set in use.
void LoadSystemParams();

}  // namespace his
