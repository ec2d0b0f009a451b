// The framework's user-control flag: cleared when the program was started by
// automation or embedding rather than by a person.
#pragma once

namespace framework {

void AfxOleSetUserCtrl(bool userControl);
bool AfxOleGetUserCtrl();

}  // namespace framework
