/*
 * Wraps a platform font handle in CFont, which deletes the handle on destruction only when it
 * created it. FromHandle gives a temporary CFont for a handle it does not own. These temporaries
 * are kept in a per-thread map keyed by handle, so repeated calls return the same object.
 * DeleteTempMap, run from the thread's first idle pass, frees them all. Their fonts survive
 * because owned_ is false.
 */
#include "platform/framework/cfont.h"

#include <cstdio>
#include <map>
#include <memory>

namespace framework {
namespace {
thread_local std::map<platform::HFONT, std::unique_ptr<CFont>> temporaryFonts;
}

CFont::~CFont() {
  if (owned_) DeleteObject();
}

bool CFont::CreateFontIndirect(const platform::LOGFONTA* font) {
  // A CFont holds at most one handle: creating over an existing one, or from a null description,
  // returns false.
  if (m_hObject || !font) return false;
  m_hObject = platform::CreateFontIndirectA(font);
  owned_ = true;
  return m_hObject != nullptr;
}

bool CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       unsigned char italic, unsigned char underline, unsigned char strikeOut,
                       unsigned char charSet, unsigned char outPrecision,
                       unsigned char clipPrecision, unsigned char quality,
                       unsigned char pitchAndFamily, const char* faceName) {
  platform::LOGFONTA font;
  font.lfHeight = height;
  font.lfWidth = width;
  font.lfEscapement = escapement;
  font.lfOrientation = orientation;
  font.lfWeight = weight;
  font.lfItalic = italic;
  font.lfUnderline = underline;
  font.lfStrikeOut = strikeOut;
  font.lfCharSet = charSet;
  font.lfOutPrecision = outPrecision;
  font.lfClipPrecision = clipPrecision;
  font.lfQuality = quality;
  font.lfPitchAndFamily = pitchAndFamily;
  // snprintf cuts the face name to LF_FACESIZE - 1 characters and terminates it; a null name
  // becomes empty.
  std::snprintf(font.lfFaceName, platform::LF_FACESIZE, "%s", faceName ? faceName : "");
  return CreateFontIndirect(&font);
}

bool CFont::GetLogFont(platform::LOGFONTA* font) const {
  return m_hObject && platform::GetObjectA(m_hObject, sizeof(*font), font) != 0;
}

bool CFont::DeleteObject() {
  if (!m_hObject) return false;
  // A borrowed handle is only forgotten, and this counts as success.
  bool deleted = owned_ ? platform::DeleteObject(m_hObject) : true;
  m_hObject = nullptr;
  return deleted;
}

CFont* CFont::FromHandle(platform::HFONT font) {
  if (!font) return nullptr;
  // operator[] inserts an empty slot the first time a handle is seen; later calls find the filled
  // slot.
  auto& slot = temporaryFonts[font];
  if (!slot) {
    slot = std::make_unique<CFont>();
    slot->m_hObject = font;
    slot->owned_ = false;
  }
  return slot.get();
}

void CFont::DeleteTempMap() { temporaryFonts.clear(); }

}  // namespace framework
