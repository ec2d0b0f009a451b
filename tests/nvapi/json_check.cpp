#include "json_check.h"

#include <cctype>
#include <cstring>

namespace nvapi::testing {
namespace {

struct Reader {
  const std::string& t;
  std::size_t i = 0;
  std::vector<std::string>* strings;

  // strchr also matches the terminator of its set, so the t[i] test stops an embedded NUL from
  // counting as whitespace.
  void Space() {
    while (i < t.size() && std::strchr(" \t\r\n", t[i]) && t[i]) ++i;
  }
  bool Eat(char c) {
    Space();
    if (i < t.size() && t[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  // Literal skips no whitespace itself, because Value has already called Space.
  bool Literal(const char* word) {
    std::size_t n = std::strlen(word);
    if (t.compare(i, n, word) != 0) return false;
    i += n;
    return true;
  }
  bool String(std::string* out) {
    if (!Eat('"')) return false;
    while (i < t.size()) {
      unsigned char c = static_cast<unsigned char>(t[i++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') {
        *out += static_cast<char>(c);
        continue;
      }
      if (i >= t.size()) return false;
      char e = t[i++];
      // The escape letter's position in the first list picks the character at the same position in
      // the second list. e must be nonzero, or strchr would find the terminator.
      const char* simple = std::strchr("\"\\/bfnrt", e);
      if (simple && e) {
        *out += "\"\\/\b\f\n\r\t"[simple - "\"\\/bfnrt"];
      } else if (e == 'u') {
        if (i + 4 > t.size()) return false;
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
          char h = t[i++];
          if (!std::isxdigit(static_cast<unsigned char>(h))) return false;
          v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h))
                                                 ? h - '0'
                                                 : std::tolower(h) - 'a' + 10);
        }
        if (v >= 0x80) return false;  // the tool escapes only control characters
        *out += static_cast<char>(v);
      } else {
        return false;
      }
    }
    return false;
  }
  bool Number() {
    std::size_t start = i;
    if (i < t.size() && t[i] == '-') ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    // At least one digit must end the token, so a lone - fails. A fraction or exponent is left
    // unread and then fails at the caller's next check.
    return i > start && std::isdigit(static_cast<unsigned char>(t[i - 1]));
  }
  bool Value(int depth) {
    if (depth > 32) return false;
    Space();
    if (i >= t.size()) return false;
    char c = t[i];
    if (c == '"') {
      std::string s;
      if (!String(&s)) return false;
      strings->push_back(s);
      return true;
    }
    if (c == '{') {
      ++i;
      if (Eat('}')) return true;
      do {
        std::string key;
        Space();
        // The key is read into a local variable and is not added to strings.
        if (!String(&key) || !Eat(':') || !Value(depth + 1)) return false;
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      ++i;
      if (Eat(']')) return true;
      do {
        if (!Value(depth + 1)) return false;
      } while (Eat(','));
      return Eat(']');
    }
    return Literal("true") || Literal("false") || Literal("null") || Number();
  }
};

}  // namespace

// Succeeds only when the value is followed by nothing but whitespace. Strings read before a
// failure stay in the vector.
bool ParseJson(const std::string& text, std::vector<std::string>* strings) {
  Reader r{text, 0, strings};
  if (!r.Value(0)) return false;
  r.Space();
  return r.i == text.size();
}

}  // namespace nvapi::testing
