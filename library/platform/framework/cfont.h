// A font object of the framework: owns a platform font handle.
#pragma once

#include "platform/framework/cobject.h"
#include "platform/painting.h"

namespace framework {

class CFont : public CObject {
 public:
  CFont() = default;
  ~CFont() override;
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  platform::HFONT m_hObject = nullptr;
  operator platform::HFONT() const { return m_hObject; }

  bool CreateFontIndirect(const platform::LOGFONTA* font);
  bool CreateFont(int height, int width, int escapement, int orientation, int weight,
                  unsigned char italic, unsigned char underline, unsigned char strikeOut,
                  unsigned char charSet, unsigned char outPrecision, unsigned char clipPrecision,
                  unsigned char quality, unsigned char pitchAndFamily, const char* faceName);
  // Fills `font` with the description; false without a font.
  bool GetLogFont(platform::LOGFONTA* font) const;
  bool DeleteObject();
  // A temporary object for a handle it does not own (deleted at the thread's
  // next idle time), or null for a null handle.
  static CFont* FromHandle(platform::HFONT font);
  static void DeleteTempMap();

 private:
  bool owned_ = true;
};

}  // namespace framework
