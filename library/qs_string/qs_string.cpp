/*
 * Implements a narrow string that owns a malloc block with spare capacity and a cached length,
 * plus a UTF-8 variant that keeps a lazily built UTF-16 twin. Changing operations call the virtual
 * OnModify first; qsStringUtf8 uses that hook to mark its twin stale, and GetWide, GetWideLength
 * and GetWideRange rebuild it from the narrow text on demand. A caller that writes through
 * GetBuffer must call MarkLengthStale so that Len recounts. The free functions cover comparison,
 * trimming, searching, replacing, XML escaping, decimal formatting and token lists. qsTokenizer
 * walks a private copy of its text with a cursor.
 */
#include "qs_string/qs_string.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "include/ascii.h"
#include "platform/text.h"

namespace {

std::uint32_t TextLength(const char* text) {
  return text ? static_cast<std::uint32_t>(std::strlen(text)) : 0;
}

unsigned char Lower(unsigned char c) { return ToAsciiLower(c); }
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

}  // namespace

// ---------------------------------------------------------------- qsString

char* qsString::AllocateFor(std::uint32_t n, std::uint32_t& capacity) {
  // The capacity always exceeds n by at least one. For n=3, s=4 gives 9 bytes; for n=20, s=21
  // gives 28, which leaves room for later appends.
  std::uint64_t s = std::uint64_t(n) + 1;
  std::uint64_t cap = s < 10 ? s + 5 : (4 * s) / 3;
  if (cap > 0xFFFFFFFFu) cap = s;  // cannot happen for texts under 3 GiB
  capacity = static_cast<std::uint32_t>(cap);
  char* block = static_cast<char*>(std::malloc(capacity));
  block[0] = 0;
  return block;
}

qsString::qsString() = default;

qsString::qsString(const char* text) {
  // A null text leaves the buffer null, which reads as empty.
  if (text) TakeCopy(text, TextLength(text));
}

qsString::qsString(const qsString& other) {
  if (other.buffer_) TakeCopy(other.buffer_, other.Len());
}

qsString::qsString(qsString&& other) noexcept
    : capacity_(other.capacity_),
      length_(other.length_),
      lengthStale_(other.lengthStale_),
      buffer_(other.buffer_) {
  // The source is left with no buffer, so its destructor frees nothing.
  other.buffer_ = nullptr;
  other.capacity_ = other.length_ = 0;
  other.lengthStale_ = false;
}

qsString::~qsString() { std::free(buffer_); }

void qsString::TakeCopy(const char* text, std::uint32_t n) {
  std::uint32_t cap;
  char* block = AllocateFor(n, cap);
  if (n) std::memcpy(block, text, n);
  block[n] = 0;
  // The new block is filled before the old one is freed, so text may point into the old buffer.
  std::free(buffer_);
  buffer_ = block;
  capacity_ = cap;
  length_ = n;
  lengthStale_ = false;
}

void qsString::AssignWide(const char16_t* text) {
  OnModify();
  // Sized for the real conversion: one UTF-16 unit may need three bytes.
  int need = text && *text ? platform::WideCharToMultiByte(platform::CP_ACP, text, -1, nullptr, 0)
                           : 0;
  std::uint32_t cap;
  char* block = AllocateFor(need > 0 ? std::uint32_t(need - 1) : 0, cap);
  std::uint32_t n = 0;
  // A failed or short second conversion leaves the string empty rather than partly filled.
  if (need > 0 && platform::WideCharToMultiByte(platform::CP_ACP, text, -1, block, need) == need)
    n = std::uint32_t(need - 1);
  block[n] = 0;
  std::free(buffer_);
  buffer_ = block;
  capacity_ = cap;
  length_ = n;
  lengthStale_ = false;
}

void qsString::OnModify() {}

qsString& qsString::operator=(const char* text) {
  Assign(text);
  return *this;
}

qsString& qsString::operator=(const qsString& other) {
  // A source with no buffer is assigned as "", so this string still ends up with a buffer.
  if (this != &other) Assign(other.buffer_ ? other.buffer_ : "");
  return *this;
}

qsString& qsString::operator=(qsString&& other) noexcept {
  if (this != &other) {
    OnModify();
    std::free(buffer_);
    buffer_ = other.buffer_;
    capacity_ = other.capacity_;
    length_ = other.length_;
    lengthStale_ = other.lengthStale_;
    other.buffer_ = nullptr;
    other.capacity_ = other.length_ = 0;
    other.lengthStale_ = false;
  }
  return *this;
}

void qsString::Assign(const char* text) {
  OnModify();
  // Text inside this block is copied into a new block before the old one is freed; a text outside
  // it that fits is copied over the existing block.
  bool inside = buffer_ && text >= buffer_ && text <= buffer_ + capacity_;
  if (!buffer_ || inside) {
    if (!text) {
      // A null text is sized as a one-byte text would be.
      std::uint32_t cap;
      // AllocateFor(1) gives s=2, so the empty string gets a 7-byte block.
      char* block = AllocateFor(1, cap);
      std::free(buffer_);
      buffer_ = block;
      capacity_ = cap;
      length_ = 0;
      lengthStale_ = false;
      return;
    }
    TakeCopy(text, TextLength(text));
    return;
  }
  if (!text) text = "";
  std::uint32_t n = TextLength(text);
  if (capacity_ < n + 1) {
    TakeCopy(text, n);
    return;
  }
  std::memcpy(buffer_, text, n + 1);
  length_ = n;
  lengthStale_ = false;
}

void qsString::AssignInteger(std::int32_t value) {
  char text[16];
  // Sixteen bytes hold the longest result, "-2147483648", with its terminator.
  std::snprintf(text, sizeof text, "%d", value);
  Assign(text);
}

char* qsString::GetBuffer() {
  if (!buffer_) {
    // AllocateFor(0) gives a 6-byte block holding "".
    buffer_ = AllocateFor(0, capacity_);
    length_ = 0;
  }
  // Settles a stale length before the caller sees the buffer.
  Len();
  return buffer_;
}

std::uint32_t qsString::Len() const {
  if (lengthStale_) {
    // Bounded by the block: a caller may have filled it without terminating.
    length_ = buffer_ ? std::uint32_t(strnlen(buffer_, capacity_)) : 0;
    // With no terminator inside the block, the last byte becomes one. A full 6-byte block gives
    // length 5.
    if (buffer_ && length_ == capacity_ && capacity_ > 0) {
      length_ = capacity_ - 1;
      buffer_[length_] = 0;
    }
    lengthStale_ = false;
  }
  return length_;
}

std::uint32_t qsString::GetLength() const { return Len(); }

bool qsString::operator==(const qsString& other) const {
  std::uint32_t n = Len();
  // A string with no buffer and an empty one compare equal, since both have length 0.
  return n == other.Len() && std::memcmp(GetText(), other.GetText(), n) == 0;
}

bool qsString::operator==(const char* text) const {
  return text && std::strcmp(GetText(), text) == 0;
}

int qsString::Compare(const qsString& other) const {
  int r = std::strcmp(GetText(), other.GetText());
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int qsString::CompareNoCase(const qsString& other) const {
  return CompareTextNoCase(GetText(), other.GetText());
}

int qsString::Find(const char* pattern, int start) const {
  if (!pattern || start < 0) return -1;
  std::uint32_t n = Len();
  // A start equal to the length searches the empty tail. "abc".Find("", 3) gives 3; any non-empty
  // pattern gives -1.
  if (std::uint32_t(start) > n) return -1;
  const char* hit = std::strstr(GetText() + start, pattern);
  return hit ? int(hit - GetText()) : -1;
}

qsString qsString::Left(int count) const {
  std::uint32_t n = Len();
  if (count < 0) count = 0;
  // A negative count gives the empty text, and a count of at least the length gives a copy of the
  // whole string.
  if (std::uint32_t(count) >= n) return *this;
  qsString out;
  out.TakeCopy(GetText(), std::uint32_t(count));
  return out;
}

qsString qsString::Right(int count) const {
  std::uint32_t n = Len();
  if (count < 0) count = 0;
  if (std::uint32_t(count) >= n) return *this;
  qsString out;
  // Right(2) on "hello" copies from offset 3 and gives "lo".
  out.TakeCopy(GetText() + (n - std::uint32_t(count)), std::uint32_t(count));
  return out;
}

qsString qsString::operator+(const qsString& other) const {
  qsString out(*this);
  out += other;
  return out;
}

qsString qsString::operator+(const char* text) const {
  qsString out(*this);
  out += text;
  return out;
}

qsString qsString::operator+(char c) const {
  char text[2] = {c, 0};
  // A zero char makes an empty text, so nothing is appended.
  return *this + text;
}

void qsString::Append(const char* text, std::uint32_t n) {
  OnModify();
  // Len settles any stale length first, so the append lands right after the real text.
  std::uint32_t len = Len();
  std::uint32_t total = len + n;
  // Growing reallocates through AllocateFor(total), so repeated appends find spare room instead of
  // reallocating each time.
  if (!buffer_ || capacity_ < total + 1) {
    std::uint32_t cap;
    char* block = AllocateFor(total, cap);
    if (len) std::memcpy(block, buffer_, len);
    if (n) std::memcpy(block + len, text, n);
    block[total] = 0;
    std::free(buffer_);
    buffer_ = block;
    capacity_ = cap;
  } else {
    // memmove: the appended text may be this string's own buffer.
    std::memmove(buffer_ + len, text, n);
    buffer_[total] = 0;
  }
  length_ = total;
}

qsString& qsString::operator+=(const qsString& other) {
  if (&other == this) {
    // A self-append works from a separate copy, so the appended bytes come from a block that
    // Append does not change.
    qsString copy(other);
    Append(copy.GetText(), copy.Len());
  } else {
    Append(other.GetText(), other.Len());
  }
  return *this;
}

qsString& qsString::operator+=(const char* text) {
  if (!text) text = "";
  if (buffer_ && text >= buffer_ && text < buffer_ + capacity_) {
    std::string copy(text);
    Append(copy.data(), std::uint32_t(copy.size()));
  } else {
    Append(text, TextLength(text));
  }
  return *this;
}

qsString& qsString::operator+=(char c) {
  // The same block and capacity as assigning the concatenation would give,
  // without copying the whole text for every character.
  char text[2] = {c, 0};
  Append(text, c ? 1 : 0);
  return *this;
}

void qsString::Truncate(std::uint32_t index) {
  OnModify();
  if (!buffer_) GetBuffer();
  std::uint32_t len = Len();
  // An index at or past the capacity does nothing. Truncate(2) on "hello" gives "he" with length
  // 2; an index past the length only writes a terminator.
  if (index < capacity_) {
    buffer_[index] = 0;
    if (index < len) length_ = index;
  }
}

void qsString::MakeUpper() {
  OnModify();
  std::uint32_t n = Len();
  // Only a to z change; other bytes, including those of 0x80 and above, stay as they are.
  for (std::uint32_t i = 0; i < n; ++i) buffer_[i] = char(Upper((unsigned char)buffer_[i]));
}

void qsString::MakeLower() {
  OnModify();
  std::uint32_t n = Len();
  for (std::uint32_t i = 0; i < n; ++i) buffer_[i] = char(Lower((unsigned char)buffer_[i]));
}

qsString qsString::Replace(const char* pattern, const char* replacement) const {
  // An empty or null pattern returns an unchanged copy. Matches do not overlap, so "aaa" with "aa"
  // replaced by "b" gives "ba".
  if (!pattern || !*pattern) return *this;
  if (!replacement) replacement = "";
  std::string out;
  const char* text = GetText();
  std::size_t plen = std::strlen(pattern);
  for (;;) {
    const char* hit = std::strstr(text, pattern);
    if (!hit) break;
    out.append(text, hit);
    out.append(replacement);
    text = hit + plen;
  }
  out.append(text);
  return qsString(out.c_str());
}

// ------------------------------------------------------------ qsStringUtf8

namespace {
// Shared terminator for every empty twin; ReleaseWide never deletes it.
char16_t sharedEmptyWide[1] = {0};
}

qsStringUtf8::qsStringUtf8() = default;

// The base copy marks nothing, so the twin is built here directly.
qsStringUtf8::qsStringUtf8(const char* text) : qsString(text) { RebuildWide(); }

qsStringUtf8::qsStringUtf8(const qsString& other) : qsString(other) { RebuildWide(); }

qsStringUtf8::qsStringUtf8(const qsStringUtf8& other) : qsString(other) { RebuildWide(); }

qsStringUtf8::qsStringUtf8(const char16_t* text) { AssignWide(text); }

qsStringUtf8::~qsStringUtf8() { ReleaseWide(); }

void qsStringUtf8::ReleaseWide() {
  if (wide_ && wide_ != sharedEmptyWide) delete[] wide_;
  wide_ = nullptr;
}

void qsStringUtf8::AssignWide(const char16_t* text) {
  // The text may be this string's own twin, which is released below.
  std::u16string own;
  if (text && wide_ && wide_ != sharedEmptyWide && text >= wide_ && text <= wide_ + wideLength_) {
    own.assign(text);
    text = own.c_str();
  }
  // Marked stale before the narrow text is cleared, so an early return on null leaves a twin that
  // the next GetWide rebuilds.
  wideStale_ = true;
  ReleaseWide();
  wideLength_ = 0;
  qsString::Assign("");
  if (!text) return;
  if (!*text) {
    wide_ = sharedEmptyWide;
    wideStale_ = false;
    return;
  }
  int need = platform::WideCharToMultiByte(platform::CP_UTF8, text, -1, nullptr, 0);
  if (need <= 0) {
    wideStale_ = false;
    return;
  }
  std::string narrow(std::size_t(need), '\0');
  platform::WideCharToMultiByte(platform::CP_UTF8, text, -1, narrow.data(), need);
  TakeCopy(narrow.data(), std::uint32_t(need - 1));
  // The twin keeps the caller's units directly rather than converting the UTF-8 text back.
  std::size_t units = platform::WideLength(text);
  wide_ = new char16_t[units + 1];
  std::memcpy(wide_, text, (units + 1) * sizeof(char16_t));
  wideLength_ = std::int32_t(units);
  wideStale_ = false;
}

void qsStringUtf8::OnModify() { wideStale_ = true; }

void qsStringUtf8::AssignUtf8(const qsStringUtf8& other) {
  if (&other == this) return;
  // A stale or missing twin is rebuilt from the narrow text; otherwise the twin is copied and the
  // narrow text is derived from it.
  if (other.wideStale_ || !other.wide_) {
    qsString::Assign(other.GetText());
    RebuildWide();
  } else {
    // Copy first: AssignWide releases our own twin.
    std::u16string copy(other.wide_, std::size_t(other.wideLength_));
    AssignWide(copy.c_str());
  }
}

qsStringUtf8& qsStringUtf8::operator=(const char* text) {
  // Assign calls OnModify, which marks the twin stale; it is rebuilt on the next wide read.
  qsString::Assign(text);
  return *this;
}

qsStringUtf8& qsStringUtf8::operator=(const qsString& other) {
  if (static_cast<const qsString*>(this) != &other) qsString::Assign(other.GetText());
  return *this;
}

qsStringUtf8& qsStringUtf8::operator=(const qsStringUtf8& other) {
  AssignUtf8(other);
  return *this;
}

void qsStringUtf8::RebuildWide() {
  wideStale_ = true;
  ReleaseWide();
  const char* text = GetBuffer();
  // The count includes the terminator. The three UTF-8 bytes of "añ" give 3, so wideLength_ is 2.
  int count = platform::MultiByteToWideChar(platform::CP_UTF8, text, -1, nullptr, 0);
  wideLength_ = count > 0 ? count - 1 : 0;
  if (wideLength_ > 0) {
    wide_ = new char16_t[std::size_t(wideLength_) + 1];
    platform::MultiByteToWideChar(platform::CP_UTF8, text, -1, wide_, wideLength_ + 1);
    wide_[wideLength_] = 0;
  } else {
    // An empty text or a failed conversion uses the shared empty twin, so after a rebuild wide_ is
    // never null.
    wide_ = sharedEmptyWide;
    wideLength_ = 0;
  }
  wideStale_ = false;
}

const char16_t* qsStringUtf8::GetWide() {
  if (wideStale_) RebuildWide();
  return wide_;
}

std::int32_t qsStringUtf8::GetWideLength() {
  if (wideStale_) RebuildWide();
  return wideLength_;
}

char16_t* qsStringUtf8::GetWideRange(int first, int last) {
  if (wideStale_) RebuildWide();
  // Both bounds are inclusive. On "hello", (1,3) gives "ell", (-1,-1) gives the whole text, and
  // (7,9) clamps last to 4 and returns a new empty array.
  if (first >= 0 && last >= 0 && last < first) return nullptr;
  if (!wide_) return nullptr;
  int lastUnit = wideLength_ - 1;
  if (first < 0) first = 0;
  if (last < 0 || last > lastUnit) last = lastUnit;
  if (first > lastUnit || last < first) {
    char16_t* empty = new char16_t[1];
    empty[0] = 0;
    return empty;
  }
  int n = last - first + 1;
  char16_t* out = new char16_t[std::size_t(n) + 1];
  std::memcpy(out, wide_ + first, std::size_t(n) * sizeof(char16_t));
  out[n] = 0;
  return out;
}

// ------------------------------------------------------------ free functions

int CompareTextNoCase(const char* a, const char* b) {
  // A null text compares as the empty text.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (;; ++p, ++q) {
    int d = int(Lower(*p)) - int(Lower(*q));
    // Stops at the first unequal lowered byte or at the end of a; the end of b shows up as a
    // difference against 0.
    if (d != 0 || *p == 0) return d;
  }
}

namespace {

bool IsTrimmedAtStart(char c, int mode) { return c == ' ' || (mode == 1 && c == '\t'); }

bool IsTrimmedAtEnd(char c, int mode) {
  // Carriage returns and line feeds are trimmed only at the end, and tabs only in mode 1.
  return c == ' ' || c == '\r' || c == '\n' || (mode == 1 && c == '\t');
}

}  // namespace

void TrimText(char* text, int mode) {
  if (!text || !*text) return;
  std::size_t n = std::strlen(text);
  while (n > 0 && IsTrimmedAtEnd(text[n - 1], mode)) --n;
  text[n] = 0;
  std::size_t start = 0;
  while (start < n && IsTrimmedAtStart(text[start], mode)) ++start;
  if (start) std::memmove(text, text + start, n - start + 1);
}

void Trim(qsString& text, int mode) {
  if (text.IsEmpty()) return;
  // Trims a private copy, since the string may have no writable buffer.
  std::string copy(text.GetText());
  TrimText(copy.data(), mode);
  text.Assign(copy.c_str());
}

const char* FindNoCase(const char* haystack, const char* needle) {
  if (!haystack || !needle) return nullptr;
  // An empty needle matches at once and returns the haystack itself.
  std::size_t n = std::strlen(needle);
  for (const char* p = haystack;; ++p) {
    std::size_t i = 0;
    while (i < n && p[i] && Lower((unsigned char)p[i]) == Lower((unsigned char)needle[i])) ++i;
    if (i == n) return p;
    // The terminator position is tried too, so a needle matching there ends the search before the
    // end check.
    if (!*p) return nullptr;
  }
}

int ReplaceInPlace(qsString& text, const char* pattern, const char* replacement,
                   bool caseSensitive) {
  if (!pattern || !*pattern) return 0;
  if (!replacement) replacement = "";
  // Built front to back: the search resumes behind each match in the source,
  // which is the text behind the inserted replacement, so the result is the
  // same as replacing in place, in linear time.
  const char* base = text.GetText();
  std::size_t plen = std::strlen(pattern);
  std::string out;
  const char* from = base;
  bool changed = false;
  for (;;) {
    const char* hit = caseSensitive ? std::strstr(from, pattern) : FindNoCase(from, pattern);
    if (!hit) break;
    out.append(from, hit);
    out.append(replacement);
    from = hit + plen;
    changed = true;
  }
  // With no match the string is not reassigned, so OnModify is not called.
  if (changed) {
    out.append(from);
    text.Assign(out.c_str());
  }
  return 0;
}

void EscapeXml(qsString& text) {
  // & goes first so that the ampersands added by the later entities are not escaped again: "a<b"
  // gives "a&lt;b".
  ReplaceInPlace(text, "&", "&amp;", true);
  ReplaceInPlace(text, ">", "&gt;", true);
  ReplaceInPlace(text, "<", "&lt;", true);
  ReplaceInPlace(text, "\"", "&quot;", true);
  ReplaceInPlace(text, "'", "&apos;", true);
  // Only the pair CR LF becomes an entity; a lone CR or LF stays.
  ReplaceInPlace(text, "\r\n", "&#13;", true);
}

void UnescapeXml(qsString& text) {
  // One pass over the text. Every entity is decoded where it stands and the
  // decoded bytes are never read again, so "&amp;#13;" gives "&#13;" (the
  // escaped form of that literal text) and "&amp;lt;" gives "&lt;".
  const char* p = text.GetText();
  const char* amp = std::strchr(p, '&');
  if (!amp) return;
  std::string out;
  out.reserve(text.GetLength());
  for (; amp; amp = std::strchr(p, '&')) {
    out.append(p, amp);
    p = amp;
    auto is = [&](const char* entity, std::size_t n) { return std::strncmp(p, entity, n) == 0; };
    const char* decoded = nullptr;
    std::size_t length = 0;
    switch (p[1]) {
      case 'g': if (is("&gt;", 4)) decoded = ">", length = 4; break;
      case 'l': if (is("&lt;", 4)) decoded = "<", length = 4; break;
      case 'q': if (is("&quot;", 6)) decoded = "\"", length = 6; break;
      case 'a':
        if (is("&apos;", 6)) decoded = "'", length = 6;
        else if (is("&amp;", 5)) decoded = "&", length = 5;
        break;
      case '#': if (is("&#13;", 5)) decoded = "\r\n", length = 5; break;
      default: break;
    }
    if (decoded) {
      out.append(decoded);
      p += length;
    } else {
      // An ampersand that starts no known entity is kept, and the scan resumes at the next byte.
      out.push_back('&');
      ++p;
    }
  }
  out.append(p);
  text.Assign(out.c_str());
}

void FormatDecimal(double value, int decimals, qsString& out) {
  if (decimals < 0) decimals = 0;
  if (decimals > 340) decimals = 340;
  // Sized from the value rather than a fixed block: 1e308 has 309 digits.
  int need = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(std::size_t(need > 0 ? need : 0) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.resize(std::strlen(text.c_str()));
  // Trailing zeros go only after a point. 2.5 with three decimals gives "2.5", but 250 with no
  // decimals stays "250".
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
  }
  out.Assign(text.c_str());
}

char* DuplicateText(char* old, const char* text) {
  // Copy before releasing: the text may lie inside the old block.
  char* copy = strdup(text ? text : "");
  std::free(old);
  return copy;
}

namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int NaturalCompare(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  std::size_t la = std::strlen(a), lb = std::strlen(b);
  if (la == 0 && lb == 0) return 0;
  std::size_t shorter = la < lb ? la : lb;
  for (std::size_t i = 0; i < shorter; ++i) {
    if (IsDigit(a[i]) && IsDigit(b[i])) {
      // A point anywhere further on in either text switches to atof, so fractional parts take part
      // in the comparison.
      bool dots = std::strchr(a + i, '.') || std::strchr(b + i, '.');
      if (!dots) {
        // Runs of digits compare as numbers: "file9" against "file10" reaches 9 and 10 at index 4
        // and gives -1.
        long x = std::atol(a + i), y = std::atol(b + i);
        if (x < y) return -1;
        if (x > y) return 1;
      } else {
        double x = std::atof(a + i), y = std::atof(b + i);
        if (x < y) return -1;
        if (x > y) return 1;
      }
      continue;
    }
    // At the first letter difference, ignoring case, the rest of both texts decides, reduced to
    // -1, 0 or 1.
    if (Upper((unsigned char)a[i]) != Upper((unsigned char)b[i]))
      return Sign(CompareTextNoCase(a + i, b + i));
  }
  // When the shorter text's length passes without a decision, the whole texts compare
  // case-insensitively.
  return Sign(CompareTextNoCase(a, b));
}

int IsTokenInList(const char* list, const char* word, char separator) {
  if (!list || !word) return 0;
  const char* p = list;
  while (*p) {
    const char* end = std::strchr(p, separator);
    std::size_t n = end ? std::size_t(end - p) : std::strlen(p);
    // Empty tokens are skipped. "a,,B" with word "b" and separator ',' gives 1.
    if (n > 0) {
      std::string token(p, n);
      if (CompareTextNoCase(token.c_str(), word) == 0) return 1;
    }
    if (!end) break;
    p = end + 1;
  }
  return 0;
}

// -------------------------------------------------------------- qsTokenizer

qsTokenizer::qsTokenizer(const char* text, const char* delimiters)
    : text_(strdup(text ? text : "")),
      delimiters_(strdup(delimiters ? delimiters : "")),
      cursor_(text_) {}

// Both blocks are the strdup copies made by the constructor; the caller's texts are never freed.
qsTokenizer::~qsTokenizer() {
  std::free(text_);
  std::free(delimiters_);
}

char* qsTokenizer::NextToken(char* out, int maxLength, const char* delimiters) {
  if (!out) return nullptr;
  out[0] = 0;
  if (maxLength < 0) maxLength = 0;
  const char* delims = delimiters ? delimiters : delimiters_;
  if (!cursor_) return nullptr;
  while (*cursor_ && std::strchr(delims, *cursor_)) ++cursor_;
  if (!*cursor_) return nullptr;
  // At most maxLength bytes are copied, and the token is cut at the first delimiter inside that
  // copy.
  std::size_t n = strnlen(cursor_, std::size_t(maxLength));
  std::memcpy(out, cursor_, n);
  out[n] = 0;
  std::size_t cut = std::strcspn(out, delims);
  if (cut < n) {
    out[cut] = 0;
    cursor_ += cut + 1;
  } else {
    // With no delimiter among the copied bytes the walk ends, and the next call returns null.
    cursor_ = nullptr;
  }
  return out;
}
