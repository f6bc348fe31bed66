#pragma once
// Public modules: forms served by a module library outside this program,
// chosen from the public-module menu. A library is used only when the
// workstation names it and its SHA-256 digest in Login.INI [PUBLICMODULE]
// (LIBRARY, SHA256) and the file matches; nothing is loaded otherwise, and
// never from the program folder by its name alone. A library exports
//   extern "C" int dll_public(const char* moduleName, const HisPluginVars* vars,
//                             const char* connectionName);
// (texts UTF-8; 0 = success). In-process providers install themselves instead.

#include <QString>
#include <cstdint>

#include "core/rights/rights.h"

class QWidget;

extern "C" {
struct HisPluginVars {
  const char* operatorName;
  const char* operatorBadge;
  int32_t operatorId;
  const char* hospitalName;
  const char* deptName;
  int32_t deptId;
};
typedef int (*HisDllPublicFn)(const char* moduleName, const HisPluginVars* vars, const char* connectionName);
}

namespace his {

class PublicModuleProvider {
 public:
  virtual ~PublicModuleProvider() = default;
  // Runs a module by its internal name; throws (any exception) on failure.
  virtual void run(const QString& moduleName, const Tallvar& vars, const QString& connectionName) = 0;
};

// Installs an in-process provider (not owned); nullptr removes it.
void SetPublicModuleProvider(PublicModuleProvider* provider);

// Runs a public module; a failure of the module shows "dll_public   Error!".
// Without a provider or a configured, verified library nothing happens.
void RunPublicModule(const QString& moduleName);

// The configured library when it exists and matches its digest; empty otherwise.
QString VerifiedPublicModuleLibrary();

}  // namespace his
