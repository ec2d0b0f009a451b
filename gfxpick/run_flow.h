// What one run does once the command line is parsed: ask for what it leaves
// open, configure the driver, report.
#pragma once

#include "gfxpick/command_line_info.h"
#include "gfxpick/interactive_choice.h"

void RunFlow(CommandLineInfo& info);
