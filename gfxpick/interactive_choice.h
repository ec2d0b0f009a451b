// Asking the user for what the command line leaves open, and telling the
// result: the file dialog for the executable, the mode chooser, the report.
#pragma once

#include "gfxpick/command_line_info.h"

// The mode chooser's results.
enum class ChooserResult { Cancel = 0, Integrated = 1, Power = 2, PowerOptimize = 3, Delete = 4 };

// Asks for the executable; false when the user cancelled. On acceptance
// `executablePath` holds the chosen path.
bool ChooseExecutable(CommandLineInfo& info);

// Sets `interactive`, asks for the mode and adds it to the flags.
ChooserResult ChooseMode(CommandLineInfo& info);

// Adds a chooser result to the flags already set from the command line.
void ApplyChooserResult(CommandLineInfo& info, ChooserResult result);

// Tells the user the configurator's result (interactive runs only).
void ReportResult(bool applied);
