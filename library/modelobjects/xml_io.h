// The number forms and the checked attribute reads shared by the model
// objects' XML readers and writers.
#pragma once

#include <cstdint>
#include <string>

#include "qs_string/qs_string.h"

class TiXmlDocument;
class TiXmlElement;

// Parses XML text into `document`: false with the reason in `error` when the
// text is not well-formed UTF-8 (TinyXML steps over a multi-byte character
// by its lead byte and would read past the end of a cut one) or not
// well-formed XML.
bool ParseXmlText(TiXmlDocument& document, const char* text, qsString& error);
// true when the text is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsWellFormedUtf8(const char* text);

// Fixed-point with `decimals` decimals, trailing zeros removed, a final '.'
// followed by "0" (2.0 stays "2.0", 0.125 with 2 decimals is "0.13").
std::string XmlReal(double value, int decimals = 8);
std::string XmlInt(int32_t value);

// Checked reads. An absent attribute (or empty text) leaves `out` and gives
// true; a value that is not a number, a real that is not finite or an
// integer outside 32 bits adds "Error: bad value '%s' for %s.\n" to
// the error text and gives false (the text after a number is ignored,
// as the standard conversions do).
bool ReadIntAttribute(const TiXmlElement* element, const char* name, int32_t& out,
                      qsString& error);
bool ReadRealAttribute(const TiXmlElement* element, const char* name, double& out,
                       qsString& error);
bool ReadIntText(const char* text, const char* what, int32_t& out, qsString& error);
bool ReadRealText(const char* text, const char* what, double& out, qsString& error);
// The attribute's text; null when absent.
const char* AttributeText(const TiXmlElement* element, const char* name);
// Adds a formatted line to the error text.
void AddError(qsString& error, const char* format, ...);
