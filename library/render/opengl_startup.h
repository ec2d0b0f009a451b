// OpenGL start-up of the 3D view: the extension loader is initialised on the
// first program load, and a driver without the programmable pipeline earns
// the user the offer of a slower software-only mode for the next start.
#pragma once

// With a current OpenGL context. When the shader entry points are resolved
// already: true at once. Otherwise GLEW is initialised:
// - GLEW fails: "glewInit failed with error: %s (%d)\n" is shown through
//   ShowMessage; false.
// - the shader entry points are there afterwards: true.
// - else the user is asked (Yes/No, owned by FindOwnerWindow) whether to
//   switch to software-only rendering; Yes stores it (SetSoftwareRendering)
//   and says so. False either way.
bool EnsureShaderSupport();

// Whether the entry points the shader programs use are resolved.
bool ShaderEntryPointsResolved();

// Stores the software-only mode: "force_soft_opengl" = "1" in section
// "config_kalvo/main" of the settings file named by the directory variable
// "morwick_ini" (after the user folder), and the directory variable
// "force_soft_opengl" = 1. True when the settings file took it.
bool SetSoftwareRendering();
