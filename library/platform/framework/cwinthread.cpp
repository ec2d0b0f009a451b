/*
 * Runs the thread object's message loop and finds the calling thread's object. Each thread keeps
 * the first CWinThread built on it in a thread-local. The process also records the thread that
 * built the first one, so AfxGetThread can fall back to the application object there. Run
 * alternates idle passes, made while the queue is empty and OnIdle wants more, with pump steps
 * that drain the queue. A message that IsIdleMessage accepts starts idling again from count zero.
 */
#include "platform/framework/cwinthread.h"

#include <thread>

#include "platform/framework/cfont.h"
#include "platform/framework/cwinapp.h"
#include "platform/framework/cwnd.h"

namespace framework {
namespace {

thread_local CWinThread* threadObject = nullptr;

// The thread that made the application object answers for it. Made on first
// use: the application object is a global of another file, constructed
// before or after this file's globals as the linker happens to order them.
struct ApplicationThread {
  std::thread::id id;
  bool known = false;
};
ApplicationThread& TheApplicationThread() {
  // A function-local static is built on its first call, so it is ready whichever global
  // constructor reaches it first.
  static ApplicationThread thread;
  return thread;
}

}  // namespace

CWinThread::CWinThread() {
  if (!threadObject) threadObject = this;
  ApplicationThread& application = TheApplicationThread();
  if (!application.known) {
    application.id = std::this_thread::get_id();
    application.known = true;
  }
}

CWinThread::~CWinThread() {
  if (threadObject == this) threadObject = nullptr;
}

bool CWinThread::InitInstance() { return true; }
int CWinThread::ExitInstance() {
  // After WM_QUIT the exit code is the quit message's wParam; otherwise it is 0, as after a failed
  // InitInstance that never pumped.
  return int(m_msgCur.message == platform::WM_QUIT ? m_msgCur.wParam : 0);
}

bool CWinThread::PreTranslateMessage(platform::MSG* msg) {
  if (!msg->hwnd) return false;
  platform::WindowHandle root = platform::GetAncestor(msg->hwnd, platform::GA_ROOT);
  // The chain from the message's window up to its root is asked first. The main window then gets a
  // turn, unless it is that root, which the walk already reached.
  if (CWnd::WalkPreTranslateTree(root, msg)) return true;
  if (m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->m_hWnd != root)
    return m_pMainWnd->PreTranslateMessage(msg);
  return false;
}

bool CWinThread::PumpMessage() {
  // GetMessage returns zero when it fetches WM_QUIT, which ends the pump.
  if (!platform::GetMessageA(&m_msgCur, nullptr, 0, 0)) return false;
  if (!PreTranslateMessage(&m_msgCur)) {
    platform::TranslateMessage(&m_msgCur);
    platform::DispatchMessageA(&m_msgCur);
  }
  return true;
}

bool CWinThread::OnIdle(long count) {
  if (count == 0) {
    CWnd::DeleteTempMap();
    CFont::DeleteTempMap();
  }
  // Only pass 0 asks for more: count 0 frees the temporary maps and returns true, and count 1
  // returns false.
  return count < 1;
}

bool CWinThread::IsIdleMessage(platform::MSG* msg) {
  using namespace platform;
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
    // The same mouse message at the same point does not end idling, so repeated identical moves do
    // not rerun idle work.
    bool same = msg->message == lastMouseMessage_ && msg->pt.x == lastMousePosition_.x &&
                msg->pt.y == lastMousePosition_.y;
    lastMouseMessage_ = msg->message;
    lastMousePosition_ = msg->pt;
    return !same;
  }
  return msg->message != WM_PAINT && msg->message != WM_SYSTIMER;
}

int CWinThread::Run() {
  long idleCount = 0;
  bool idle = true;
  for (;;) {
    // PM_NOREMOVE only looks at the queue. OnIdle is called with 0, 1, and so on, until it returns
    // false or a message arrives.
    while (idle && !platform::PeekMessageA(&m_msgCur, nullptr, 0, 0, platform::PM_NOREMOVE))
      if (!OnIdle(idleCount++)) idle = false;
    do {
      // The loop's only exit: the pump fetched WM_QUIT.
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = true;
        idleCount = 0;
      }
    } while (platform::PeekMessageA(&m_msgCur, nullptr, 0, 0, platform::PM_NOREMOVE));
  }
}

CWinThread* AfxGetThread() {
  if (threadObject) return threadObject;
  CWinApp* app = AfxGetApp();
  const ApplicationThread& application = TheApplicationThread();
  // Only on the thread that built the first thread object does the application stand in when that
  // thread has no object of its own.
  if (app && application.known && application.id == std::this_thread::get_id()) return app;
  return nullptr;
}

bool AfxPumpMessage() {
  CWinThread* thread = AfxGetThread();
  return thread && thread->PumpMessage();
}

bool AfxPreTranslateMessage(platform::MSG* msg) {
  if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(msg);
  // With no thread object, the CWnd chain up to the root window is still offered the message.
  return msg->hwnd &&
         CWnd::WalkPreTranslateTree(platform::GetAncestor(msg->hwnd, platform::GA_ROOT), msg);
}

const platform::MSG* AfxGetCurrentMessage() {
  CWinThread* thread = AfxGetThread();
  return thread ? &thread->m_msgCur : nullptr;
}

}  // namespace framework
