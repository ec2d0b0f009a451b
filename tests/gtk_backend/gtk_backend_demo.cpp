// A small program on the desktop backend, driven from outside by the tests:
// a dialog with three push buttons made with the framework classes, a
// message box, and the file chooser. It reports on standard output, one
// line each, what reached it.
//
//   gtk_backend_demo dialog        the three-button dialog until cancelled
//   gtk_backend_demo pair          two dialogs until one is cancelled
//   gtk_backend_demo messagebox [ok|okcancel|yesno]
//                                  one box; prints the button that closed it
//   gtk_backend_demo open DIR      the open dialog in DIR; prints the path
//   gtk_backend_demo save DIR      the save dialog in DIR; prints the path
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/file_dialog.h"
#include "platform/framework/cdialog.h"
#include "platform/framework/controls.h"
#include "platform/framework/cwinthread.h"
#include "platform/message_box.h"
#include "platform/painting.h"
#include "platform/ui_backend.h"

namespace {

using namespace platform;
using namespace framework;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

constexpr unsigned kFirstButton = 1001;
constexpr std::uintptr_t kHoverTimer = 7;

// A template without controls in the dialog font: "MS Shell Dlg", 8 points.
std::vector<std::uint16_t> DialogTemplate(short cx, short cy) {
  DLGTEMPLATE header;
  header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  header.cx = cx;
  header.cy = cy;
  std::vector<std::uint16_t> words(sizeof header / 2);
  std::memcpy(words.data(), &header, sizeof header);
  words.insert(words.end(), {0, 0, 0, 8});  // menu, class, title, points
  for (const char* c = "MS Shell Dlg"; *c; ++c) words.push_back(std::uint16_t(*c));
  words.push_back(0);
  return words;
}

// The description popup: its text on the tooltip background.
LRESULT PaintDescription(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT all;
  ::platform::GetClientRect(window, &all);
  FillRect(dc, &all, GetSysColorBrush(COLOR_INFOBK));
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  SetBkMode(dc, TRANSPARENT);
  std::string text = GetWindowTextString(window);
  TextOutA(dc, 4, 3, text.c_str(), int(text.size()));
  EndPaint(window, &paint);
  return 0;
}

class ThreeButtons : public CDialog {
 public:
  CButton buttons[3];

  bool Build() {
    static const char* const captions[] = {"&Integrated graphics", "High-&performance processor",
                                           "&Let the driver decide"};
    // Sizes in dialog units, as a resource would give them; the pixels
    // follow from the dialog font measured by the backend.
    std::vector<std::uint16_t> words = DialogTemplate(150, 3 * 20 + 10);
    if (!CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(words.data()))) return false;
    SetWindowText("Three Buttons");
    for (int i = 0; i < 3; ++i) {
      RECT r{7, 7 + 20 * i, 143, 7 + 20 * i + 16};
      MapDialogRect(m_hWnd, &r);
      unsigned long style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : 0);
      if (!buttons[i].Create(captions[i], style, r, this, kFirstButton + unsigned(i))) return false;
      buttons[i].SetFont(GetFont());
    }
    CenterWindow();
    ShowWindow(SW_SHOW);
    ReportLayout();
    return true;
  }

  // After the pointer rests for a moment, a captionless popup describes
  // the button under it (like a tooltip); the third button asks a question
  // in a message box owned by the dialog.
  void Describe() {
    unsigned long pos = GetMessagePos();
    POINT p{GET_X_LPARAM(LPARAM(pos)), GET_Y_LPARAM(LPARAM(pos))};
    for (CButton& button : buttons) {
      RECT r;
      button.GetWindowRect(&r);
      if (!PtInRect(r, p)) continue;
      std::string text = "About " + std::to_string(button.GetDlgCtrlID());
      if (!popup_) {
        WNDCLASSA description;
        description.lpfnWndProc = PaintDescription;
        description.lpszClassName = "DemoDescription";
        RegisterClassA(description);
        popup_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "DemoDescription", "", WS_POPUP,
                                 0, 0, 10, 10, m_hWnd, 0);
        ::platform::SendMessageA(popup_, WM_SETFONT,
                                 WPARAM(SendMessageA(button.m_hWnd, WM_GETFONT, 0, 0)), 0);
      }
      HDC dc = ::platform::GetDC(popup_);
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(popup_, WM_GETFONT, 0, 0)));
      SIZE extent;
      GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
      ::platform::ReleaseDC(popup_, dc);
      SetWindowTextA(popup_, text.c_str());
      int x = int(p.x) + 12, y = int(p.y) + 16;
      ::platform::SetWindowPos(popup_, nullptr, x, y, int(extent.cx) + 8, int(extent.cy) + 6,
                               SWP_NOACTIVATE | SWP_SHOWWINDOW);
      InvalidateRect(popup_, nullptr, true);
      Say("described " + std::to_string(button.GetDlgCtrlID()) + " at " + std::to_string(x) + "," +
          std::to_string(y));
    }
  }

  bool PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_SYSKEYDOWN && msg->wParam >= 'A' && msg->wParam <= 'Z')
      Say(std::string("alt+") + char(msg->wParam));
    if (msg->message == WM_MOUSEWHEEL) Say("wheel " + std::to_string(short(HIWORD(msg->wParam))));
    return CDialog::PreTranslateMessage(msg);
  }

  void OnCancel() override {
    Say("cancel");
    EndDialog(IDCANCEL);
    DestroyWindow();
  }
  void OnOK() override { Say("ok"); }
  bool OnCmdMsg(unsigned id, int code) override {
    if (id >= kFirstButton && id < kFirstButton + 3 && code == int(BN_CLICKED)) {
      Say("command " + std::to_string(id));
      if (id == kFirstButton + 2)
        Say("answer " + std::to_string(MessageBoxA(m_hWnd, "Let the driver decide?",
                                                   "Demo Question", MB_YESNO | MB_ICONQUESTION)));
      return true;
    }
    return CDialog::OnCmdMsg(id, code);
  }
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) Say("close box");
    if (message == WM_NCDESTROY) PostQuitMessage(0);
    if (message == WM_MOUSEMOVE) SetTimer(kHoverTimer, 400, nullptr);
    if (message == WM_TIMER && wParam == kHoverTimer) {
      KillTimer(kHoverTimer);
      Describe();
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }

 private:
  WindowHandle popup_ = nullptr;
  // Each button's client rectangle and its caption's extent in the font it
  // is drawn with, so that a clipped caption shows.
  void ReportLayout() {
    for (CButton& button : buttons) {
      RECT client;
      button.GetClientRect(&client);
      POINT origin{0, 0};
      ::platform::ClientToScreen(button.m_hWnd, &origin);
      ::platform::ScreenToClient(m_hWnd, &origin);
      std::string caption;
      for (char c : button.GetWindowText())
        if (c != '&') caption.push_back(c);
      HDC dc = ::platform::GetDC(button.m_hWnd);
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(button.m_hWnd, WM_GETFONT, 0, 0)));
      SIZE extent;
      GetTextExtentPoint32A(dc, caption.c_str(), int(caption.size()), &extent);
      ::platform::ReleaseDC(button.m_hWnd, dc);
      Say("button " + std::to_string(button.GetDlgCtrlID()) + " at " + std::to_string(origin.x) +
          "," + std::to_string(origin.y) + " size " + std::to_string(client.right) + "x" +
          std::to_string(client.bottom) + " text " + std::to_string(extent.cx) + "x" +
          std::to_string(extent.cy));
    }
  }
};

// One of two plain dialogs side by side; reports its activation and ends
// the program when cancelled.
class PlainDialog : public CDialog {
 public:
  bool Build(const char* title, int x) {
    std::vector<std::uint16_t> words = DialogTemplate(120, 40);
    if (!CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(words.data()))) return false;
    SetWindowText(title);
    ::platform::SetWindowPos(m_hWnd, nullptr, x, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(SW_SHOW);
    return true;
  }
  void OnCancel() override {
    Say("cancel " + GetWindowText());
    PostQuitMessage(0);
  }
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ACTIVATE && LOWORD(wParam) != unsigned(WA_INACTIVE))
      Say("activate " + GetWindowText());
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

int RunPair() {
  CWinThread thread;
  PlainDialog first, second;
  if (!first.Build("First Window", 100) || !second.Build("Second Window", 600)) return 2;
  Say("shown");
  while (AfxPumpMessage()) {
  }
  return 0;
}

int RunDialog() {
  CWinThread thread;
  ThreeButtons dialog;
  if (!dialog.Build()) return 2;
  Say("shown");
  while (AfxPumpMessage()) {
  }
  Say("ended");
  return 0;
}

int RunFileDialog(bool save, const char* folder) {
  char buffer[4096] = "";
  OPENFILENAMEA request;
  request.lpstrFilter = "Programs (*.exe)\0*.exe\0All files (*.*)\0*.*\0";
  request.lpstrFile = buffer;
  request.nMaxFile = sizeof buffer;
  request.lpstrInitialDir = folder;
  request.lpstrTitle = save ? "Save Settings" : "Select Executable";
  request.lpstrDefExt = save ? "txt" : nullptr;
  request.Flags =
      save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  bool accepted = save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
  Say(accepted ? std::string("path ") + buffer : std::string("cancelled"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  Say(std::string("backend ") + SelectedUiBackend().Name() + " dpi " +
      std::to_string(SelectedUiBackend().DotsPerInch()));
  if (mode == "dialog") return RunDialog();
  if (mode == "pair") return RunPair();
  if (mode == "messagebox") {
    std::string kind = argc > 2 ? argv[2] : "ok";
    unsigned buttons = kind == "yesno" ? MB_YESNO : kind == "okcancel" ? MB_OKCANCEL : MB_OK;
    int result = MessageBoxA(nullptr, "Settings applied successfully", "Demo Message",
                             buttons | MB_ICONINFORMATION | MB_TASKMODAL);
    Say("result " + std::to_string(result));
    return 0;
  }
  if ((mode == "open" || mode == "save") && argc > 2) return RunFileDialog(mode == "save", argv[2]);
  std::fprintf(stderr, "usage: gtk_backend_demo dialog|pair|messagebox [KIND]|open DIR|save DIR\n");
  return 2;
}
