// The guard flag of a tool dialog, set while the dialog writes its own controls (setting a
// control from code fires its change handler too, and every handler returns at once while
// the flag is set). Restores what the flag was, so guarded steps nest.
//
//   cDialogGuard hold(&mGuard);
#pragma once

class cDialogGuard {
public:
  explicit cDialogGuard(bool* guard) : mGuard(guard), mWas(*guard) { *guard = true; }
  ~cDialogGuard() { *mGuard = mWas; }
  cDialogGuard(const cDialogGuard&) = delete;
  cDialogGuard& operator=(const cDialogGuard&) = delete;

private:
  bool* mGuard;
  bool mWas;
};
