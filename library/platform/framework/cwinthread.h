// The framework's thread object and its message pump.
//
// The pump step (PumpMessage) fetches one message, offers it for
// pre-translation (the CWnd chain from the message's window up to its
// top-level window, then the main window), and translates and dispatches it
// when nobody took it. Run is the usual loop of idle passes and pump steps.
#pragma once

#include "platform/framework/cobject.h"
#include "platform/window.h"

namespace framework {

class CWnd;

// Sent to a window in a modal loop while the thread is idle; wParam is the
// idle count. A window that returns 0 ends the idle pass.
constexpr unsigned WM_KICKIDLE = 0x036A;

class CWinThread : public CObject {
 public:
  CWinThread();
  ~CWinThread() override;

  // The initialisation entry: true to go on into the message loop.
  virtual bool InitInstance();
  // The message loop; returns the exit code.
  virtual int Run();
  virtual bool PreTranslateMessage(platform::MSG* msg);
  // One pump step; false when the quit message arrived.
  virtual bool PumpMessage();
  // Idle work; true while more idle passes are wanted.
  virtual bool OnIdle(long count);
  // Whether a message ends an idle phase (mouse moves that go nowhere,
  // paints and system timers do not).
  virtual bool IsIdleMessage(platform::MSG* msg);
  virtual int ExitInstance();

  CWnd* m_pMainWnd = nullptr;
  platform::MSG m_msgCur;

 private:
  platform::POINT lastMousePosition_{-1, -1};
  unsigned lastMouseMessage_ = 0;
};

// The calling thread's thread object: the one made on it, else the
// application object when called on the thread that made that; or null.
CWinThread* AfxGetThread();
// One pump step of the current thread object; false at the end of the
// application (WM_QUIT) or when there is no thread object.
bool AfxPumpMessage();
// Pre-translation of the current thread object, or of the CWnd chain alone.
bool AfxPreTranslateMessage(platform::MSG* msg);
// The message the current pump step fetched.
const platform::MSG* AfxGetCurrentMessage();

}  // namespace framework
