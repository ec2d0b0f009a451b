/*
 * Checks that the OpenGL shader entry points are available, running GLEW's initialisation when
 * they are not resolved yet. When the driver still lacks them, it asks the user whether to switch
 * to software-only rendering. EnsureShaderSupport checks ShaderEntryPointsResolved before and
 * after glewInit, and on a Yes it calls SetSoftwareRendering, which writes force_soft_opengl to
 * the settings file and sets the variable of the same name.
 */
#include "render/opengl_startup.h"

#include <GL/glew.h>

#include <cstring>
#include <string>

#include "bindings/settings_binding.h"
#include "dialog/pop_dialog.h"
#include "fileutil/lisp_variables.h"
#include "platform/message_box.h"
#include "qs_string/format.h"
#include "qs_string/localisation.h"
#include "shell/user_message.h"

bool ShaderEntryPointsResolved() {
  // Everything LoadShaders calls beyond OpenGL 1.1.
  return glCreateShader && glShaderSource && glCompileShader && glGetShaderiv &&
         glGetShaderInfoLog && glCreateProgram && glAttachShader && glLinkProgram &&
         glGetProgramiv && glGetProgramInfoLog && glDetachShader && glDeleteShader &&
         glDeleteProgram && glGetUniformLocation;
}

bool EnsureShaderSupport() {
  // A non-null glCreateShader means the loader has already run, so glewInit is not called again
  // and the remaining pointers decide.
  if (glCreateShader) return ShaderEntryPointsResolved();
  GLenum error = glewInit();
  if (error != GLEW_OK) {
    qsString text;
    Format(text, "glewInit failed with error: %s (%d)\n",
           reinterpret_cast<const char*>(glewGetErrorString(error)), int(error));
    ShowMessage(text);
    return false;
  }
  if (ShaderEntryPointsResolved()) return true;

  // Copies: a translation may live in storage the next one reuses.
  std::string caption = Translate("OpenGL Crash Detected");
  std::string question = Translate(
      "OpenGL initialization problem detected. Would you like to switch to slower,\n"
      "but safer software-only rendering?");
  int answer = platform::MessageBoxA(FindOwnerWindow(), question.c_str(), caption.c_str(),
                                     platform::MB_YESNO | platform::MB_ICONQUESTION);
  if (answer != platform::IDYES) return false;
  // Saying the mode is set when it could not be stored would send the user
  // into the same failure after the restart.
  if (SetSoftwareRendering())
    ShowMessage("Software mode has been set.\nPlease quit the 3D viewer and restart.");
  // False even after Yes: the current context still lacks the entry points, and the stored mode
  // only matters at the next start.
  return false;
}

bool SetSoftwareRendering() {
  char settingsFile[kLispVariableMaxLength + 1] = "";
  GetLispVariable(settingsFile, sizeof settingsFile, "morwick_ini");
  const char* user = UserDirectoryBuffer();
  // strnlen keeps the read of the user folder buffer within kUserDirectorySize bytes.
  std::string path = std::string(user, strnlen(user, kUserDirectorySize)) + settingsFile;
  bool stored = OpenIni("config_kalvo", "main", path.c_str()) &&
                StoreIniString("force_soft_opengl", "1") && CommitIni();
  if (!stored) Trace("Unable to store force_soft_opengl in '%s'\n", path.c_str());
  // The variable is set even when storing to the file failed.
  SetLispVariable("force_soft_opengl", 1);
  return stored;
}
