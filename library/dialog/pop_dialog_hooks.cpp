// PopDialog's input hooks: the process-wide registry of every live dialog's
// hook list (private to this file), installing and removing a dialog's hooks,
// and the three hook procedures, which serve the CurrentDialog.
//
// Invariant: the registry holds each live dialog's hook list once, in order
// of construction, and only while its hooks are installed; it is changed
// under the dialog registry semaphore.
#include "dialog/dialog_semaphores.h"
#include "dialog/pop_dialog.h"
#include "mthread/lock_object.h"
#include "mthread/semaphore.h"
#include "platform/hooks_timers.h"
#include "platform/painting.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WindowHandle;
using platform::WPARAM;

namespace {

// Made on first use and kept for the process's life: a hook may run while
// static objects are destroyed.
ZnListPtr& HookRegistry() {
  static auto* registry = new ZnListPtr;
  return *registry;
}

// Slots of a dialog's hook list.
constexpr int kKeyboardSlot = 1;
constexpr int kMessageFilterSlot = 2;
constexpr int kGetMessageSlot = 3;

// Hooks of one kind are entered once per live dialog in a chain run, newest
// first; the nesting depth tells which dialog's hook is running, and so
// which handle passes the event on.
thread_local int hookDepth[4] = {0, 0, 0, 0};

platform::HHOOK HookAtDepth(int slot, int depth) {
  ZnListPtr& lists = HookRegistry();
  for (int i = lists.GetCount(); i >= 1; --i) {
    auto* list = static_cast<ZnListPtr*>(lists.Get(i));
    if (!list) continue;
    auto hook = static_cast<platform::HHOOK>(list->Get(slot));
    if (!hook) continue;
    if (depth-- == 0) return hook;
  }
  return nullptr;
}

struct HookEntry {
  int slot;
  int depth;
  explicit HookEntry(int s) : slot(s), depth(hookDepth[s]++) {}
  ~HookEntry() { --hookDepth[slot]; }
  HookEntry(const HookEntry&) = delete;
  HookEntry& operator=(const HookEntry&) = delete;
  LRESULT PassOn(int code, WPARAM wParam, LPARAM lParam) const {
    platform::HHOOK self = HookAtDepth(slot, depth);
    return self ? platform::CallNextHookEx(self, code, wParam, lParam) : 0;
  }
};

PopDialog* ServedDialog() {
  auto* dialog = dynamic_cast<PopDialog*>(CurrentDialog);
  if (!dialog || !dialog->m_hWnd || !platform::IsWindow(dialog->m_hWnd) ||
      !platform::IsWindowEnabled(dialog->m_hWnd))
    return nullptr;
  return dialog;
}

bool IsInside(WindowHandle dialog, WindowHandle window) {
  return window && (window == dialog || platform::IsChild(dialog, window));
}

}  // namespace

void PopDialog::InstallHooks() {
  unsigned long thread = platform::GetCurrentThreadId();
  // Slots 1 to 3: keyboard, message filter, get-message. A refused hook
  // leaves its slot empty and the dialog works without it.
  hooks_.Add(platform::SetWindowsHookExA(platform::WH_KEYBOARD, KeyboardHook, nullptr, thread));
  hooks_.Add(
      platform::SetWindowsHookExA(platform::WH_SYSMSGFILTER, MessageFilterHook, nullptr, thread));
  hooks_.Add(platform::SetWindowsHookExA(platform::WH_GETMESSAGE, GetMessageHook, nullptr, thread));
  Semaphore* guard = DialogRegistryGuard();
  WaitingSingleLock lock(guard, guard != nullptr);
  HookRegistry().Add(&hooks_);
}

void PopDialog::RemoveHooks() {
  for (int slot = 1; slot <= hooks_.GetCount(); ++slot)
    if (auto hook = static_cast<platform::HHOOK>(hooks_.Get(slot)))
      platform::UnhookWindowsHookEx(hook);
  Semaphore* guard = DialogRegistryGuard();
  WaitingSingleLock lock(guard, guard != nullptr);
  if (int slot = HookRegistry().Find(&hooks_, true)) HookRegistry().Remove(slot);
  hooks_.Clear();
}

LRESULT PopDialog::KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  HookEntry entry(kKeyboardSlot);
  bool keyDown = !(lParam & platform::KF_UP_BIT) && !(lParam & platform::KF_REPEAT_BIT);
  if (code == platform::HC_ACTION && entry.depth == 0 && keyDown) {
    PopDialog* dialog = ServedDialog();
    if (dialog && platform::IsWindowVisible(dialog->m_hWnd) &&
        !(dialog->inPump_ && dialog->IsFocusInside())) {
      WindowHandle target = dialog->focusTarget_;
      if (!target) {
        // A target chosen only for this key is not kept: it would be stale
        // by the next key once this one moves the focus.
        dialog->ChooseFocusTarget(false);
        target = dialog->focusTarget_;
        dialog->focusTarget_ = nullptr;
      }
      if (dialog->HandleKey(target, platform::WM_KEYDOWN, unsigned(wParam))) return 1;
    }
  }
  return entry.PassOn(code, wParam, lParam);
}

LRESULT PopDialog::MessageFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  HookEntry entry(kMessageFilterSlot);
  const auto* msg = reinterpret_cast<const platform::MSG*>(lParam);
  if (code >= 0 && entry.depth == 0 && msg) {
    if (msg->message == platform::WM_RBUTTONDOWN) return 1;
    PopDialog* dialog = ServedDialog();
    if (dialog &&
        (msg->message == platform::WM_KEYDOWN || msg->message == platform::WM_SYSKEYDOWN) &&
        !IsInside(dialog->m_hWnd, msg->hwnd))
      return 1;
  }
  return entry.PassOn(code, wParam, lParam);
}

LRESULT PopDialog::GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  HookEntry entry(kGetMessageSlot);
  auto* msg = reinterpret_cast<platform::MSG*>(lParam);
  if (code == platform::HC_ACTION && entry.depth == 0 && msg &&
      msg->message == platform::WM_MOUSEWHEEL) {
    PopDialog* dialog = ServedDialog();
    if (dialog && platform::IsWindowVisible(dialog->m_hWnd)) {
      WindowHandle under = platform::WindowFromPoint(msg->pt);
      if (under && platform::IsChild(dialog->m_hWnd, under) && under != msg->hwnd &&
          !platform::GetCapture())
        msg->hwnd = under;
    }
  }
  return entry.PassOn(code, wParam, lParam);
}
