// The font character set of the process's ANSI code page.
#pragma once

// The character set for fonts that show ANSI text; DEFAULT_CHARSET when the
// code page has none of its own (UTF-8 has none).
unsigned GetAnsiCharset();
