// The desktop's own message box and file chooser, owned by (transient for)
// the owner's native window and modal.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/file_dialog.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/message_box.h"

namespace platform::gtk {
namespace {

// Null gives an empty string, and invalid bytes become replacement characters so that GTK accepts
// the text.
std::string ValidUtf8(const char* text) {
  if (!text) return {};
  gchar* valid = g_utf8_make_valid(text, -1);
  std::string out = valid;
  g_free(valid);
  return out;
}

// Any stat failure, missing or unreadable, counts as absent. The directory flag is written only
// when the path exists.
bool Exists(const std::string& path, bool* isDirectory = nullptr) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
  return true;
}

// "/a/b" gives "/a", "/b" gives "/", and "b" gives an empty string.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lets the desktop take down a closed dialog before the program goes on.
void Settle() {
  // Dispatches pending events without blocking and stops once an iteration dispatches nothing.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// A question or error shown over a running file chooser.
int AskOver(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
            const std::string& text) {
  // Returns GTK's response, such as GTK_RESPONSE_YES, and not one of our ID values.
  GtkWidget* box = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, buttons,
      "%s", text.c_str());
  int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  Settle();
  return response;
}

// Keeps a dialog on its monitor's work area: the chooser restores sizes
// that may not fit a smaller screen.
void FitOnWorkArea(GtkWidget* widget, gpointer) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkWindow* native = gtk_widget_get_window(widget);
  GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native) : nullptr;
  if (!monitor) return;
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  // Only shrinks the window, to 90% of the work area. For a work area of 1280x800, a 1400x700
  // window becomes 1152x700 and is centred 64 pixels in from the left.
  int fitWidth = std::min(width, work.width * 9 / 10);
  int fitHeight = std::min(height, work.height * 9 / 10);
  if (fitWidth == width && fitHeight == height) return;
  gtk_window_resize(GTK_WINDOW(widget), fitWidth, fitHeight);
  gtk_window_move(GTK_WINDOW(widget), work.x + (work.width - fitWidth) / 2,
                  work.y + (work.height - fitHeight) / 2);
}

}  // namespace

int GtkBackend::ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                               unsigned style) {
  GtkMessageType type = GTK_MESSAGE_OTHER;
  // The icon occupies the 0xF0 bits of the style. An unlisted icon gives a plain dialog.
  switch (style & 0xF0) {
    case MB_ICONERROR:
      type = GTK_MESSAGE_ERROR;
      break;
    case MB_ICONQUESTION:
      type = GTK_MESSAGE_QUESTION;
      break;
    case MB_ICONWARNING:
      type = GTK_MESSAGE_WARNING;
      break;
    case MB_ICONINFORMATION:
      type = GTK_MESSAGE_INFO;
      break;
    default:
      break;
  }
  GtkWindow* parent = NativeOf(owner);
  GtkWidget* box = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      GTK_BUTTONS_NONE, "%s", ValidUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), ValidUtf8(caption).c_str());
  gtk_window_set_position(GTK_WINDOW(box),
                          parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  // Without an owner, the box could open behind other windows, so it is kept above them.
  if ((style & MB_TOPMOST) || !parent) gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  unsigned kind = style & MB_TYPEMASK;
  // Responses are our own results, so the answer needs no translation.
  int first = IDOK;
  if (kind == MB_YESNO) {
    gtk_dialog_add_buttons(GTK_DIALOG(box), "_Yes", IDYES, "_No", IDNO, nullptr);
    first = IDYES;
    // A yes/no question has no neutral way out: it must be answered.
    gtk_window_set_deletable(GTK_WINDOW(box), FALSE);
  } else if (kind == MB_OKCANCEL) {
    gtk_dialog_add_buttons(GTK_DIALOG(box), "_OK", IDOK, "_Cancel", IDCANCEL, nullptr);
  } else {
    gtk_dialog_add_buttons(GTK_DIALOG(box), "_OK", IDOK, nullptr);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(box), first);
  // This is a counter rather than a flag so that nested system dialogs restore it correctly.
  ++systemDialogDepth_;
  int result = 0;
  // Positive responses are our button IDs. Other responses come from Escape or the close box:
  // OK/Cancel maps them to cancel, a single OK maps them to OK, and yes/no runs the dialog again
  // until a button is pressed.
  while (result == 0) {
    int response = gtk_dialog_run(GTK_DIALOG(box));
    if (response > 0) {
      result = response;
    } else if (kind == MB_OKCANCEL) {
      result = IDCANCEL;  // Escape and the close box cancel
    } else if (kind != MB_YESNO) {
      result = IDOK;  // the only button
    }
  }
  --systemDialogDepth_;
  gtk_widget_destroy(box);
  Settle();
  presentedActive_ = nullptr;  // the focus goes back to our active window
  return result;
}

bool GtkBackend::RunFileDialog(const FileDialogRequest& request, std::string* path) {
  GtkWindow* parent = NativeOf(request.owner);
  GtkFileChooserAction action =
      request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
  // An empty title falls back to "Save As" or "Open".
  std::string title = request.title.empty() ? (request.save ? "Save As" : "Open") : request.title;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      ValidUtf8(title.c_str()).c_str(), parent, action, "_Cancel", GTK_RESPONSE_CANCEL,
      request.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog),
                          parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  // This runs after mapping, once the restored size of the chooser is known.
  g_signal_connect_after(dialog, "map", G_CALLBACK(FitOnWorkArea), nullptr);
  if (!parent) gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  for (const auto& [description, patterns] : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, ValidUtf8(description.c_str()).c_str());
    std::size_t begin = 0;
    // Patterns are split on ';' and trimmed of spaces, and empty pieces are skipped: "*.txt;; *.md
    // " adds "*.txt" and "*.md". Using <= lets the last piece be read.
    while (begin <= patterns.size()) {
      std::size_t end = patterns.find(';', begin);
      if (end == std::string::npos) end = patterns.size();
      std::string pattern = patterns.substr(begin, end - begin);
      // A piece made only of spaces is emptied by the first erase. The second erase then starts at
      // npos + 1 = 0, which leaves it empty.
      pattern.erase(0, pattern.find_first_not_of(' '));
      pattern.erase(pattern.find_last_not_of(' ') + 1);
      if (!pattern.empty()) gtk_file_filter_add_pattern(filter, pattern.c_str());
      begin = end + 1;
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
  std::string folder = request.initialDir;
  if (folder.empty()) {
    // No folder proposed: start where the program was started, as a person
    // at a shell expects, rather than in the chooser's recent files.
    char here[4096];
    // If getcwd fails, the folder stays empty and the chooser keeps its own default.
    if (::getcwd(here, sizeof here)) folder = here;
  }
  std::string name = request.fileName;
  // An absolute file name overrides the proposed folder.
  if (!name.empty() && name[0] == '/') {
    folder = FolderOf(name);
    name = NameOf(name);
  }
  bool isDirectory = false;
  // A folder is set only if it exists and is a directory.
  if (!folder.empty() && Exists(folder, &isDirectory) && isDirectory)
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  if (!name.empty()) {
    // Saving proposes the name even if no such file exists; opening selects it only when it does
    // exist.
    if (request.save) {
      gtk_file_chooser_set_current_name(chooser, ValidUtf8(name.c_str()).c_str());
    } else if (!folder.empty() && Exists(folder + "/" + name)) {
      gtk_file_chooser_set_filename(chooser, (folder + "/" + name).c_str());
    }
  }
  bool confirmOverwrite = request.save && (request.flags & OFN_OVERWRITEPROMPT);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, confirmOverwrite);

  ++systemDialogDepth_;
  bool accepted = false;
  // Each rejected choice runs the dialog again, and any response other than accept ends the loop
  // with false.
  while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    gchar* chosen = gtk_file_chooser_get_filename(chooser);
    // Non-local choices are ignored and the dialog is shown again.
    if (!chosen) continue;  // not a local file
    std::string result = chosen;
    g_free(chosen);
    // A name without an extension gets the default one.
    if (!request.defaultExtension.empty() && NameOf(result).find('.') == std::string::npos) {
      result += "." + request.defaultExtension;
      // GTK's overwrite check only saw the name without the extension, so the completed name is
      // asked about again.
      if (confirmOverwrite && Exists(result) &&
          AskOver(GTK_WINDOW(dialog), GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                  result + " already exists.\nDo you want to replace it?") != GTK_RESPONSE_YES)
        continue;
    }
    if (!request.save && (request.flags & OFN_FILEMUSTEXIST) && !Exists(result)) {
      AskOver(GTK_WINDOW(dialog), GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
              result + "\nFile not found.\nCheck the file name and try again.");
      continue;
    }
    // A bare name with no folder is checked against the root.
    if ((request.flags & OFN_PATHMUSTEXIST) &&
        !Exists(FolderOf(result).empty() ? "/" : FolderOf(result))) {
      AskOver(GTK_WINDOW(dialog), GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
              result + "\nPath does not exist.\nCheck the path and try again.");
      continue;
    }
    *path = result;
    accepted = true;
    break;
  }
  --systemDialogDepth_;
  // The dialog is destroyed only after the depth has been restored, and Settle then lets the
  // desktop remove it.
  gtk_widget_destroy(dialog);
  Settle();
  presentedActive_ = nullptr;
  return accepted;
}

}  // namespace platform::gtk
