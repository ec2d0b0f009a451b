/*
 * Keeps the framework's user-control flag in one process-wide boolean that starts true.
 */
#include "platform/framework/user_control.h"

namespace framework {
namespace {
bool userControlFlag = true;
}

void AfxOleSetUserCtrl(bool userControl) { userControlFlag = userControl; }
bool AfxOleGetUserCtrl() { return userControlFlag; }

}  // namespace framework
