// The framework's window class. A CWnd is attached to a window handle; a
// window created through a CWnd (or a dialog through CDialog) is subclassed
// so that its messages reach the object's WindowProc, which routes them to
// the virtual handlers below and otherwise to the window's own procedure.
#pragma once

#include <string>

#include "platform/framework/cobject.h"
#include "platform/hooks_timers.h"
#include "platform/painting.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace framework {

class CFont;

// Window flags of the framework (m_nFlags).
constexpr unsigned WF_MODALLOOP = 0x0008;
constexpr unsigned WF_CONTINUEMODAL = 0x0010;

class CWnd : public CObject {
 public:
  CWnd();
  // Destroys a window that is still attached.
  ~CWnd() override;

  platform::WindowHandle m_hWnd = nullptr;
  unsigned m_nFlags = 0;

  platform::WindowHandle GetSafeHwnd() const { return m_hWnd; }
  operator platform::WindowHandle() const { return m_hWnd; }

  // The object attached to a handle; FromHandle makes a temporary object for
  // a window without one (deleted at the thread's next idle time).
  static CWnd* FromHandle(platform::WindowHandle window);
  static CWnd* FromHandlePermanent(platform::WindowHandle window);
  static void DeleteTempMap();
  // Offers a message to PreTranslateMessage of each CWnd from the message's
  // window up to `stop`; true when one took it.
  static bool WalkPreTranslateTree(platform::WindowHandle stop, platform::MSG* msg);

  bool Attach(platform::WindowHandle window);
  platform::WindowHandle Detach();

  virtual bool CreateEx(unsigned long exStyle, const char* className, const char* windowName,
                        unsigned long style, const platform::RECT& rect, CWnd* parent, unsigned id,
                        void* param = nullptr);
  virtual bool Create(const char* className, const char* windowName, unsigned long style,
                      const platform::RECT& rect, CWnd* parent, unsigned id);
  virtual bool DestroyWindow();

  // Message routing.
  virtual bool PreTranslateMessage(platform::MSG* msg);
  virtual platform::LRESULT WindowProc(unsigned message, platform::WPARAM wParam,
                                       platform::LPARAM lParam);
  virtual bool OnWndMsg(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam,
                        platform::LRESULT* result);
  virtual platform::LRESULT DefWindowProc(unsigned message, platform::WPARAM wParam,
                                          platform::LPARAM lParam);
  // WM_COMMAND: routes the command through OnCmdMsg; true when handled.
  virtual bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam);
  // The message-map step of command routing; the base handles nothing.
  virtual bool OnCmdMsg(unsigned id, int code);
  virtual void PostNcDestroy();
  virtual bool ContinueModal();
  virtual void EndModalLoop(int result);

  // Handlers called by OnWndMsg; each defaults to the window's own handling.
  virtual void OnClose();
  virtual void OnDestroy();
  virtual void OnNcDestroy();
  virtual void OnTimer(std::uintptr_t id);

  // Default processing of the message being handled.
  platform::LRESULT Default();
  // The message the thread is handling right now (sent or dispatched).
  static const platform::MSG* GetCurrentMessage();

  // Operations on the attached window.
  bool ShowWindow(int command);
  bool MoveWindow(int x, int y, int width, int height, bool repaint = true);
  bool MoveWindow(const platform::RECT& rect, bool repaint = true);
  bool SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, unsigned flags);
  void GetWindowRect(platform::RECT* rect) const;
  void GetClientRect(platform::RECT* rect) const;
  void ClientToScreen(platform::POINT* point) const;
  void ScreenToClient(platform::POINT* point) const;
  void SetWindowText(const char* text);
  std::string GetWindowText() const;
  int GetWindowText(char* buffer, int size) const;
  bool EnableWindow(bool enable = true);
  bool IsWindowEnabled() const;
  bool IsWindowVisible() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  void SetFont(CFont* font, bool redraw = true);
  CFont* GetFont() const;
  platform::LRESULT SendMessage(unsigned message, platform::WPARAM wParam = 0,
                                platform::LPARAM lParam = 0);
  bool PostMessage(unsigned message, platform::WPARAM wParam = 0, platform::LPARAM lParam = 0);
  void Invalidate(bool erase = true);
  void UpdateWindow();
  std::uintptr_t SetTimer(std::uintptr_t id, unsigned elapseMs, platform::TIMERPROC procedure);
  bool KillTimer(std::uintptr_t id);
  platform::HDC GetDC();
  int ReleaseDC(platform::HDC dc);
  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  int GetDlgCtrlID() const;
  unsigned long GetStyle() const;
  unsigned long GetExStyle() const;
  bool ModifyStyle(unsigned long remove, unsigned long add);
  // Centres over `alternateOwner`, else the owner, else the work area.
  void CenterWindow(CWnd* alternateOwner = nullptr);
  bool IsChild(const CWnd* window) const;
  // Sets the big or small window icon; returns the previous one.
  platform::HICON SetIcon(platform::HICON icon, bool big);

  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCWnd;

 protected:
  // Makes the next window this thread creates belong to `creating`.
  static void HookCreation(CWnd* creating);
  static void UnhookCreation();
  // The procedure the window had before it was subclassed.
  platform::WNDPROC m_pfnSuper = nullptr;
  friend platform::LRESULT AfxWndProc(platform::WindowHandle, unsigned, platform::WPARAM,
                                      platform::LPARAM);

 private:
  static platform::LRESULT CreationHook(int code, platform::WPARAM wParam, platform::LPARAM lParam);
  bool temporary_ = false;
  int modalResult_ = 0;
};

platform::LRESULT AfxWndProc(platform::WindowHandle window, unsigned message,
                             platform::WPARAM wParam, platform::LPARAM lParam);

}  // namespace framework
