/*
 * Keeps a UTF-16 array alive while any counted_str_ptr copy refers to it, through one shared Block
 * that holds the array and its count. ToWide builds such arrays from narrow text, with a lossy
 * fallback when the code-page conversion yields nothing.
 */
#include "qsstring/strmisc.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/text.h"

counted_str_ptr::counted_str_ptr(char16_t* array) {
  // A null array gets no block, so get() is null and use_count() is 0.
  if (array) block_ = new Block{array, 1};
}

counted_str_ptr::counted_str_ptr(const counted_str_ptr& other) : block_(other.block_) {
  if (block_) ++block_->references;
}

counted_str_ptr& counted_str_ptr::operator=(const counted_str_ptr& other) {
  // Sharing the same block already leaves the count right, so there is nothing to drop or add.
  if (this == &other || block_ == other.block_) return *this;
  Drop();
  block_ = other.block_;
  if (block_) ++block_->references;
  return *this;
}

counted_str_ptr::~counted_str_ptr() { Drop(); }

void counted_str_ptr::Drop() {
  // Only the last reference frees the array, with delete[] to match its new[].
  if (block_ && --block_->references == 0) {
    delete[] block_->array;
    delete block_;
  }
  block_ = nullptr;
}

counted_str_ptr ToWide(const char* text, int byteCount) {
  if (text == nullptr || byteCount < 0) byteCount = 0;
  // One extra unit holds the terminator. Units never exceed byteCount, so wide[units] stays in
  // range: 3 bytes give an array of 4 units.
  char16_t* wide = new char16_t[std::size_t(byteCount) + 1];
  int units = 0;
  if (byteCount > 0) {
    units = platform::MultiByteToWideChar(platform::CP_ACP, text, byteCount, wide, byteCount);
    if (units == 0) {
      // Not valid in the code page: keep every convertible character.
      std::u16string lossy = platform::ToUtf16Lossy(std::string_view(text, std::size_t(byteCount)));
      units = int(std::min(lossy.size(), std::size_t(byteCount)));
      std::copy_n(lossy.data(), units, wide);
    }
  }
  wide[units] = 0;
  return counted_str_ptr(wide);
}
