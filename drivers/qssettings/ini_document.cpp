/*
 * Keeps an INI file as its list of lines plus two indexes rebuilt from them: entries_ maps each
 * folded section and key to the line that counts, its later duplicates and its unescaped value,
 * and insertAt_ maps each folded section to the line after its last key or header. Parse splits
 * the bytes into lines and indexes them. Set edits lines_ and then re-indexes, since an inserted
 * or erased line shifts every later index. Find only reads the index, and Serialize joins the
 * lines back.
 */
#include "drivers/qssettings/ini_document.h"

#include <algorithm>

#include "include/ascii.h"

namespace qssettings {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsControl(char c) {
  auto u = static_cast<unsigned char>(c);
  // Bytes 0x80 and above are not control bytes, so UTF-8 text passes through names and values
  // unescaped.
  return u < 0x20 || u == 0x7F;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Fold(std::string_view s) { return AsciiLowerCopy(s); }

std::string EntryKey(std::string_view section, std::string_view key) {
  return Fold(section) + '\n' + Fold(key);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  if (bytes.substr(0, 3) == kByteOrderMark) {
    bytes.remove_prefix(3);
    doc.byteOrderMark_ = true;
  }
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // A last line without LF is taken whole; a trailing LF ends the loop without adding an empty
    // line, so "a\nb\n" and "a\nb" both give two lines.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    // All of them: a CR kept at a line end would be lost by the next write.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    doc.lines_.emplace_back(line);
  }
  doc.Index();
  return doc;
}

void IniDocument::Index() {
  entries_.clear();
  insertAt_.clear();
  std::string section;  // folded
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string_view text = lines_[i];
    if (text.find('\0') != std::string_view::npos) continue;
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      std::size_t close = text.find(']');
      if (close == std::string_view::npos) continue;
      section = Fold(Trim(text.substr(1, close - 1)));
      // A header alone already sets the insertion point, so the first key of an empty section goes
      // right below its header; each later key line moves it down, and a repeated header of the
      // section moves it to that header.
      insertAt_[section] = i + 1;
      continue;
    }
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = Trim(text.substr(0, eq));
    if (key.empty()) continue;
    insertAt_[section] = i + 1;
    auto [it, added] = entries_.try_emplace(section + '\n' + Fold(key));
    if (added) {
      it->second.line = i;
      it->second.value = UnescapeValue(Trim(text.substr(eq + 1)));
    } else {
      it->second.duplicates.push_back(i);
    }
  }
}

const std::string* IniDocument::Find(std::string_view section, std::string_view key) const {
  auto it = entries_.find(EntryKey(section, key));
  return it == entries_.end() ? nullptr : &it->second.value;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = std::string(key) + '=' + EscapeValue(value);
  auto it = entries_.find(EntryKey(section, key));
  if (it != entries_.end()) {
    lines_[it->second.line] = std::move(line);
    std::vector<std::size_t> drop = it->second.duplicates;
    // Erasing from the highest index down keeps the lower indices still to be erased pointing at
    // the right lines.
    for (auto d = drop.rbegin(); d != drop.rend(); ++d)
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*d));
  } else if (auto at = insertAt_.find(Fold(section)); at != insertAt_.end()) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at->second), std::move(line));
  } else {
    // A blank separator goes before the new section unless the file is empty or already ends
    // blank; the header keeps the caller's spelling, not the folded one.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back('[' + std::string(section) + ']');
    lines_.push_back(std::move(line));
  }
  Index();
}

std::string IniDocument::Serialize() const {
  std::string out;
  std::size_t total = 0;
  for (const auto& l : lines_) total += l.size() + 1;
  out.reserve(total + 3);
  // Kept, so that a first line that starts with the same bytes is not
  // taken for the mark on the next read.
  if (byteOrderMark_) out += kByteOrderMark;
  for (const auto& l : lines_) {
    out += l;
    out += '\n';
  }
  return out;
}

bool IniDocument::IsValidKey(std::string_view key) {
  if (key.empty() || IsBlank(key.front()) || IsBlank(key.back())) return false;
  // Each refused form would read back differently: edge blanks are trimmed, a leading '[', ';' or
  // '#' makes a header or comment, '=' splits the key, an LF splits the line and a NUL hides it.
  if (key.front() == '[' || key.front() == ';' || key.front() == '#') return false;
  return std::none_of(key.begin(), key.end(), [](char c) { return c == '=' || IsControl(c); });
}

bool IniDocument::IsValidSection(std::string_view section) {
  if (section.empty() || IsBlank(section.front()) || IsBlank(section.back())) return false;
  return std::none_of(section.begin(), section.end(),
                      [](char c) { return c == ']' || IsControl(c); });
}

std::string IniDocument::EscapeValue(std::string_view value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    bool edge = i == 0 || i + 1 == value.size();
    if (c == '\\') {
      out += "\\\\";
    } else if (IsControl(c) || (edge && IsBlank(c))) {
      auto u = static_cast<unsigned char>(c);
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string IniDocument::UnescapeValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      if (text[i + 1] == '\\') {
        out += '\\';
        ++i;
        continue;
      }
      if (text[i + 1] == 'x' && i + 3 < text.size()) {
        int hi = HexDigit(text[i + 2]), lo = HexDigit(text[i + 3]);
        // Lowercase digits are accepted too; "\x00" is not decoded and stays as four plain bytes,
        // as does a backslash at the end or before any other byte. Example: "a\x41\\" gives "aA\".
        if (hi >= 0 && lo >= 0 && (hi | lo) != 0) {
          out += char(hi * 16 + lo);
          i += 3;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace qssettings
