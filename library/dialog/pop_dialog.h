// A dialog assembled at run time from rows of named push buttons with
// descriptions, shown without a template and run in a loop of its own that
// turns presses into handler calls outside any window procedure.
#pragma once

#include <cstdint>
#include <memory>

#include "containers/zn_list_ptr.h"
#include "dialog/ez_dialog.h"
#include "dialog/pop_dialog_event.h"
#include "dialog/zn_grippie.h"
#include "dialog/zn_tooltip.h"
#include "platform/dynamic_library.h"
#include "platform/framework/cdialog.h"
#include "platform/resources.h"

// The window this thread's user is looking at: the active window or a
// visible top-level window of the process, then its root's last active
// visible popup. Null when the process has no window.
platform::WindowHandle FindOwnerWindow();

class PopDialog : public framework::CDialog, public EZDialog {
 public:
  static constexpr std::uintptr_t kHoverTimerId = 411;
  static constexpr unsigned kHoverDelayMs = 500;
  static constexpr int kHoverNotification = -521;
  static constexpr int kIconId = 129;

  explicit PopDialog(platform::WindowHandle owner = nullptr, PopDialogEvent* event = nullptr);
  ~PopDialog() override;

  // Added operations, in slot order. Width and height are character units
  // (0: size to content).
  virtual int CreateDialogWindow(int width, int height, int fontHeight, bool bold, bool resizable,
                                 bool minimizeBox, bool systemMenu);
  virtual void AfterCreateStep();
  virtual void SpareStep1();
  virtual void SpareStep2();
  virtual void OnWindowMoved(int x, int y);
  virtual void OnCloseRequest();
  virtual void BeforeCreateStep();

  // Framework operations it replaces.
  bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool PreTranslateMessage(platform::MSG* msg) override;
  platform::LRESULT WindowProc(unsigned message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;
  // Enter never closes the dialog by itself.
  void OnOK() override;
  // Escape and the close request press "cancel" (or "exit").
  void OnCancel() override;
  void OnClose() override;

  // Engine operations it replaces.
  void PumpMessages() override;
  int Show(int showCommand, bool centre) override;
  int Run() override;
  bool IsFocusInside() override;

  int AddButton(const char* name, int width, const char* caption, ItemHandler handler);
  // Enter, Tab and Alt+letter; true when the key was consumed.
  bool HandleKey(platform::WindowHandle window, unsigned message, unsigned key);

  platform::WindowHandle GetOwnerWindow() const { return owner_; }
  PopDialogEvent* GetEvent() const { return event_; }
  ZnToolTip* GetToolTip() const { return toolTip_; }
  ZnGrippie* GetGrippie() const { return grippie_; }
  bool WasCancelPressed() const { return cancelPressed_; }
  bool HasResourceLibrary() const { return resourceLibrary_ != nullptr; }
  platform::HICON GetIcon() const { return icon_; }
  const ZnListPtr& GetHookList() const { return hooks_; }

 private:
  void InstallHooks();
  void RemoveHooks();
  void StopHoverTimer();
  void StartHoverTimer();
  void OnHoverNotification();
  bool IsItemControl(platform::WindowHandle window) const;
  static void HoverTimerProcedure(platform::WindowHandle window, unsigned message,
                                  std::uintptr_t id, unsigned long time);
  // The three input hooks; they serve the CurrentDialog.
  static platform::LRESULT KeyboardHook(int code, platform::WPARAM wParam, platform::LPARAM lParam);
  static platform::LRESULT MessageFilterHook(int code, platform::WPARAM wParam,
                                             platform::LPARAM lParam);
  static platform::LRESULT GetMessageHook(int code, platform::WPARAM wParam,
                                          platform::LPARAM lParam);

  platform::WindowHandle owner_ = nullptr;
  PopDialogEvent* event_ = nullptr;
  bool ownsEvent_ = false;
  platform::HICON icon_ = nullptr;
  platform::LibraryHandle resourceLibrary_ = nullptr;
  std::uintptr_t hoverTimer_ = 0;
  ZnListPtr hooks_;
  ZnToolTip* toolTip_ = nullptr;
  ZnGrippie* grippie_ = nullptr;
  bool showWhenIdle_ = false;
  bool noIdleMessage_ = false;
  int createdWidth_ = 0;
  int createdHeight_ = 0;
  bool fixedMinimum_ = false;
  bool cancelPressed_ = false;
  bool ownerEnabledOnHide_ = false;
};
