/*
 * Gives the model objects' XML code its number text, its checked numeric reads and a UTF-8 check
 * ahead of TinyXML parsing. The attribute reads fetch the text with AttributeText, label it "name
 * in <tag>" with What, and pass both to the text readers. Those readers append any failure to the
 * caller's error text through AddError, so messages build up across calls instead of replacing one
 * another. ParseXmlText runs IsWellFormedUtf8 before Parse, so TinyXML only ever sees valid UTF-8.
 */
#include "modelobjects/xml_io.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "qs_string/format.h"

std::string XmlReal(double value, int decimals) {
  // Halves round away from zero (0.125 to 2 decimals is 0.13), as far as
  // the scaled value is exact in a double.
  double scale = std::pow(10.0, decimals);
  // Rounding is skipped for infinities, NaN and any value whose scaled size reaches 1e15; those
  // are left to printf's own rounding.
  if (std::isfinite(value) && std::fabs(value * scale) < 1e15)
    value = std::round(value * scale) / scale;
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // Only text that contains a '.' is trimmed, so with 0 decimals 100 stays "100". With 8 decimals,
  // 2.5 prints "2.50000000" and trims to "2.5", while 2 trims to "2." and gets its "0" back.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s += '0';
  }
  return s;
}

std::string XmlInt(int32_t value) { return std::to_string(value); }

void AddError(qsString& error, const char* format, ...) {
  va_list args;
  va_start(args, format);
  qsString line;
  FormatV(line, format, args);
  va_end(args);
  error += line;
}

// Null or empty text counts as absent and leaves out unchanged. Parsing into long long lets
// 3000000000 fail the 32-bit range check instead of wrapping. errno is cleared first because
// strtoll only sets it on failure.
bool ReadIntText(const char* text, const char* what, int32_t& out, qsString& error) {
  if (!text || !*text) return true;
  char* end;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
    AddError(error, "Error: bad value '%s' for %s.\n", text, what);
    return false;
  }
  out = int32_t(v);
  return true;
}

// An overflow such as 1e999 gives infinity and fails the isfinite test, and "nan" is rejected the
// same way.
bool ReadRealText(const char* text, const char* what, double& out, qsString& error) {
  if (!text || !*text) return true;
  char* end;
  double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) {
    AddError(error, "Error: bad value '%s' for %s.\n", text, what);
    return false;
  }
  out = v;
  return true;
}

const char* AttributeText(const TiXmlElement* element, const char* name) {
  return element ? element->Attribute(name) : nullptr;
}

namespace {
// Builds the label used in error messages, e.g. "Color in <ColorTexturePair>"; a null element
// gives "<>".
std::string What(const TiXmlElement* element, const char* name) {
  return std::string(name) + " in <" + (element ? element->Value() : "") + ">";
}
}  // namespace

bool ReadIntAttribute(const TiXmlElement* element, const char* name, int32_t& out,
                      qsString& error) {
  return ReadIntText(AttributeText(element, name), What(element, name).c_str(), out, error);
}

bool ReadRealAttribute(const TiXmlElement* element, const char* name, double& out,
                       qsString& error) {
  return ReadRealText(AttributeText(element, name), What(element, name).c_str(), out, error);
}

// The lead byte's range fixes how many continuation bytes follow and which payload bits it keeps.
// Stray continuation bytes, 0xC0, 0xC1 and 0xF5 and above fail at once. The other overlong,
// surrogate and out-of-range forms are caught on the decoded value.
bool IsWellFormedUtf8(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned c = *p;
    int more;
    uint32_t code;
    if (c < 0x80) {
      ++p;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3, code = c & 0x07;
    } else {
      return false;
    }
    ++p;
    for (int i = 0; i < more; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) return false;  // a cut character ends here, NUL included
      code = code << 6 | (*p & 0x3F);
    }
    // E0 80 80 decodes to 0, an overlong form, and ED A0 80 decodes to U+D800, a surrogate; both
    // fail. Two-byte forms need no check because a lead of C2 or above already ensures at least
    // U+0080.
    if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
  }
  return true;
}

bool ParseXmlText(TiXmlDocument& document, const char* text, qsString& error) {
  // Null text is checked and parsed as an empty string.
  if (!text) text = "";
  if (!IsWellFormedUtf8(text)) {
    error += "Error: malformed XML: the text is not UTF-8.\n";
    return false;
  }
  // The encoding is set to UTF-8 rather than left for TinyXML to detect, to match the check just
  // made.
  document.Parse(text, nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) {
    AddError(error, "Error: malformed XML: %s (line %d, column %d).\n", document.ErrorDesc(),
             document.ErrorRow(), document.ErrorCol());
    return false;
  }
  return true;
}
