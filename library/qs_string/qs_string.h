// The library's narrow string, its UTF-8 variant with a UTF-16 twin, and the
// free text functions shared by the whole library.
#pragma once

#include <cstdint>

// Narrow text: bytes whose encoding is the caller's business. A null buffer
// reads as the empty text everywhere.
class qsString {
 public:
  qsString();
  qsString(const char* text);  // NOLINT: implicit on purpose, texts convert freely
  qsString(const qsString& other);
  qsString(qsString&& other) noexcept;

  // Virtual operations, in table order.
  virtual ~qsString();
  // Replaces the text by the ANSI-code-page form of a terminated UTF-16 text.
  virtual void AssignWide(const char16_t* text);
  // Called at the start of every operation that changes the text.
  virtual void OnModify();

  qsString& operator=(const char* text);
  qsString& operator=(const qsString& other);
  qsString& operator=(qsString&& other) noexcept;

  void Assign(const char* text);
  void AssignInteger(std::int32_t value);

  // Never null.
  const char* GetText() const { return buffer_ ? buffer_ : ""; }
  // The writable buffer; a string without one first gets an empty buffer.
  // A caller that writes text into it calls MarkLengthStale afterwards.
  char* GetBuffer();
  std::uint32_t GetLength() const;
  bool IsEmpty() const { return GetLength() == 0; }
  std::uint32_t GetCapacity() const { return capacity_; }
  // The recorded length no longer matches the buffer (the caller wrote into
  // it); the next use recounts it.
  void MarkLengthStale() { lengthStale_ = true; }

  bool operator==(const qsString& other) const;
  bool operator==(const char* text) const;  // false for a null text
  bool operator!=(const qsString& other) const { return !(*this == other); }

  // Byte-wise over unsigned bytes: -1, 0 or 1.
  int Compare(const qsString& other) const;
  // ASCII case-insensitive; the difference of the first unequal lowered bytes.
  int CompareNoCase(const qsString& other) const;
  // Index of the first occurrence at or after `start`, or -1.
  int Find(const char* pattern, int start = 0) const;
  qsString Left(int count) const;
  qsString Right(int count) const;

  qsString operator+(const qsString& other) const;
  qsString operator+(const char* text) const;
  qsString operator+(char c) const;
  qsString& operator+=(const qsString& other);
  qsString& operator+=(const char* text);
  qsString& operator+=(char c);

  void Truncate(std::uint32_t index);
  void MakeUpper();
  void MakeLower();
  // A new string with every occurrence of pattern (left to right, no overlap)
  // replaced.
  qsString Replace(const char* pattern, const char* replacement) const;

 protected:
  // Releases the buffer and takes a new one holding `text` (n bytes).
  void TakeCopy(const char* text, std::uint32_t n);
  static char* AllocateFor(std::uint32_t n, std::uint32_t& capacity);

 private:
  void Append(const char* text, std::uint32_t n);
  std::uint32_t Len() const;

  std::uint32_t capacity_ = 0;
  mutable std::uint32_t length_ = 0;
  mutable bool lengthStale_ = false;
  char* buffer_ = nullptr;
};

// UTF-8 text that keeps a UTF-16 twin for the wide platform calls. Any change
// of the narrow text marks the twin stale; it is rebuilt on the next use.
class qsStringUtf8 : public qsString {
 public:
  qsStringUtf8();
  qsStringUtf8(const char* text);  // NOLINT
  qsStringUtf8(const qsString& other);  // NOLINT
  qsStringUtf8(const qsStringUtf8& other);
  explicit qsStringUtf8(const char16_t* text);

  // Virtual operations, in table order.
  ~qsStringUtf8() override;
  void AssignWide(const char16_t* text) override;
  void OnModify() override;
  virtual void AssignUtf8(const qsStringUtf8& other);

  qsStringUtf8& operator=(const char* text);
  qsStringUtf8& operator=(const qsString& other);
  qsStringUtf8& operator=(const qsStringUtf8& other);

  // The twin, rebuilt first when stale; null only after a failed wide
  // assignment and before the next change.
  const char16_t* GetWide();
  std::int32_t GetWideLength();
  // A new[] array (release with delete[]) of units first..last of the twin.
  char16_t* GetWideRange(int first, int last);

 private:
  void RebuildWide();
  void ReleaseWide();

  char16_t* wide_ = nullptr;
  std::int32_t wideLength_ = 0;
  bool wideStale_ = true;
};

// Free functions on qsString values.
void Trim(qsString& text, int mode);
int ReplaceInPlace(qsString& text, const char* pattern, const char* replacement,
                   bool caseSensitive);
void EscapeXml(qsString& text);
void UnescapeXml(qsString& text);
void FormatDecimal(double value, int decimals, qsString& out);

// Free functions on plain narrow texts.
void TrimText(char* text, int mode);
char* DuplicateText(char* old, const char* text);
const char* FindNoCase(const char* haystack, const char* needle);
int NaturalCompare(const char* a, const char* b);
int IsTokenInList(const char* list, const char* word, char separator);
// The run-time library's case-insensitive comparison (ASCII letters only).
int CompareTextNoCase(const char* a, const char* b);

// Splits a text at delimiter bytes.
class qsTokenizer {
 public:
  qsTokenizer(const char* text, const char* delimiters);
  ~qsTokenizer();
  qsTokenizer(const qsTokenizer&) = delete;
  qsTokenizer& operator=(const qsTokenizer&) = delete;

  // Copies the next token into `out`, which must hold maxLength + 1 bytes;
  // null (with `out` empty) at the end of the text.
  char* NextToken(char* out, int maxLength, const char* delimiters = nullptr);

 private:
  char* text_;
  char* delimiters_;
  char* cursor_;
};
