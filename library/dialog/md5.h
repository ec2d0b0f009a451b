// MD5 digest, used only to notice that a text changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The digest of `bytes` as 32 upper-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);
