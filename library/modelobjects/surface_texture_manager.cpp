/*
 * Maps surface colours to owned texture associations and moves them to and from XML and a settings
 * table. Set keeps one association per colour in the map, replacing any earlier one, and both
 * readers store what they read through it. WriteXml writes the mode, the single texture and only
 * the associations the mode uses. Each texture it names in the XML is copied from the executable's
 * textures folder into the model temporary folder. ReadXml adds to the map without clearing it,
 * while LoadSettings clears it, seeds the slope defaults and then lays the file's entries over
 * them.
 */
#include "modelobjects/surface_texture_manager.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dialog/select_file.h"
#include "fileutil/directories.h"
#include "fileutil/lisp_variables.h"
#include "modelobjects/model_temp_folder.h"
#include "modelobjects/xml_io.h"
#include "platform/file_system.h"
#include "unirecord/record_files.h"
#include "unirecord/uni_record.h"
#include "unirecord/uni_table.h"

namespace {

// Appends '/' unless the folder is empty or already ends in either separator, so "C:\app" becomes
// "C:\app/" and an empty folder stays empty, which makes the joined source path relative.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// True only for a non-empty name with no separator that is neither "." nor "..", so "a.png" passes
// while "sub/a.png", ".." and null fail.
bool PlainName(const char* name) {
  return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') &&
         std::strcmp(name, "..") != 0 && std::strcmp(name, ".") != 0;
}

}  // namespace

bool CopyTextureToModelTemp(const char* name) {
  // A texture is a file of the textures folder, never a path elsewhere.
  if (!PlainName(name)) return false;
  char exe[kLispVariableMaxLength + 1] = {};
  GetLispVariable(exe, sizeof exe, "exedir$");
  std::string source = WithSlash(exe) + "3dview/textures/" + name;
  std::string folder = CurrentModelTempFolder().Use();
  if (folder.empty()) return false;
  std::string target = folder + name;
  // Only whether the target opens for reading is checked; its content is never compared with the
  // source.
  if (std::FILE* existing = platform::OpenFile(target.c_str(), "rb")) {
    std::fclose(existing);
    return true;
  }
  std::FILE* in = platform::OpenFile(source.c_str(), "rb");
  if (!in) return false;
  std::FILE* out = platform::OpenFile(target.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[65536];
  // The loop never runs when the target failed to open, since ok starts false; otherwise it copies
  // in 64 KiB blocks until fread returns 0 or a write comes up short.
  while (ok) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
    if (!n) break;
    ok = std::fwrite(buffer, 1, n, out) == n;
  }
  std::fclose(in);
  // The close result is folded in so that a write failing only when the buffer is flushed still
  // gives false; the source was only read, so its close result is not checked.
  if (out) ok = std::fclose(out) == 0 && ok;
  return ok;
}

ColorTextureAssociation::ColorTextureAssociation(int32_t colour, const char* texture,
                                                 double scale, double range)
    : colour(colour), textureScale(scale), maxRange(range) {
  textureName = texture;
}

// Returns 0 without a parent and 1 otherwise; after LinkEndChild the parent owns the new element.
int ColorTextureAssociation::WriteXml(TiXmlNode* parent) {
  if (!parent) return 0;
  auto* element = new TiXmlElement("ColorTexturePair");
  element->SetAttribute("Color", colour);
  element->SetAttribute("TextureName", textureName.GetText());
  element->SetAttribute("TextureScale", XmlReal(textureScale).c_str());
  element->SetAttribute("MaxRange", XmlReal(maxRange).c_str());
  parent->LinkEndChild(element);
  // The copy result is ignored, so a texture that cannot be copied still leaves its pair in the
  // XML and the method returns 1.
  CopyTextureToModelTemp(textureName.GetText());
  return 1;
}

// A bad colour returns 0 before the name is read, and an absent name leaves textureName unchanged.
// The && stops at the first bad real, so a bad TextureScale leaves maxRange unread.
int ColorTextureAssociation::ReadXml(const TiXmlElement* element, qsString& error) {
  if (!ReadIntAttribute(element, "Color", colour, error)) return 0;
  if (const char* text = AttributeText(element, "TextureName")) textureName = text;
  return ReadRealAttribute(element, "TextureScale", textureScale, error) &&
         ReadRealAttribute(element, "MaxRange", maxRange, error);
}

// association must not be null. Its colour is read before the move, because the pointer is empty
// afterwards, and any association already held for that colour is destroyed.
void SurfaceTextureManager::Set(std::unique_ptr<ColorTextureAssociation> association) {
  int32_t colour = association->colour;
  textures[colour] = std::move(association);
}

// The pointer is borrowed: it stays valid until Set replaces that colour or the map is cleared,
// and it is null when the colour has no association.
const ColorTextureAssociation* SurfaceTextureManager::Find(int32_t colour) const {
  auto found = textures.find(colour);
  return found == textures.end() ? nullptr : found->second.get();
}

int SurfaceTextureManager::WriteXml(TiXmlNode* parent) {
  if (!parent) return 0;
  auto element = std::make_unique<TiXmlElement>("SurfaceTextureManager");
  element->SetAttribute("TextureMode", textureMode);
  element->SetAttribute("SingleTextureScale", XmlReal(singleTextureScale).c_str());
  element->SetAttribute("SingleTextureName", singleTextureName.GetText());
  // Modes 1 and 3 use the single texture, so only then is its file copied; its name is written in
  // every mode.
  if (textureMode == 1 || textureMode == 3) CopyTextureToModelTemp(singleTextureName.GetText());
  auto* list = new TiXmlElement("Textures");
  for (auto& [colour, association] : textures) {
    // Modes 2 and 3 write colours below 1024 and mode 4 only colours of 1024 and above, the slope
    // colours. Any other mode, 0 included, writes an empty Textures list. For example, mode 3
    // writes colour 5 but skips 1025, and the file of a skipped association is not copied.
    bool wanted = ((textureMode == 2 || textureMode == 3) && colour < 1024) ||
                  (textureMode == 4 && colour >= 1024);
    if (wanted) association->WriteXml(list);
  }
  element->LinkEndChild(list);
  parent->LinkEndChild(element.release());
  return 1;
}

int SurfaceTextureManager::ReadXml(const TiXmlElement* element, qsString& error) {
  // A null element or any other tag is rejected, and the tag that was found goes into the message
  // (empty for null).
  if (!element || std::string(element->Value()) != "SurfaceTextureManager") {
    AddError(error, "Error: expected <SurfaceTextureManager>, found <%s>.\n",
             element ? element->Value() : "");
    return 0;
  }
  // A bad TextureMode stops before SingleTextureScale is read; fields read before a failure keep
  // their new values.
  if (!ReadIntAttribute(element, "TextureMode", textureMode, error) ||
      !ReadRealAttribute(element, "SingleTextureScale", singleTextureScale, error))
    return 0;
  if (const char* text = AttributeText(element, "SingleTextureName")) singleTextureName = text;
  // A missing Textures child is not an error. Pairs go into the existing map, so a later pair of a
  // colour replaces an earlier one, and a bad pair returns 0 with the pairs before it already
  // stored.
  const TiXmlElement* list = element->FirstChildElement("Textures");
  for (const TiXmlElement* pair = list ? list->FirstChildElement("ColorTexturePair") : nullptr;
       pair; pair = pair->NextSiblingElement("ColorTexturePair")) {
    auto association = std::make_unique<ColorTextureAssociation>();
    if (!association->ReadXml(pair, error)) return 0;
    Set(std::move(association));
  }
  return 1;
}

// Each Set replaces whatever colours 1024, 1025 or 1026 already held, whether it was read from XML
// or loaded.
void SurfaceTextureManager::SetDefaultSlopeTextures() {
  Set(std::make_unique<ColorTextureAssociation>(1024, "Grass_5.png", 10.0, 10.0));
  Set(std::make_unique<ColorTextureAssociation>(1025, "Dirt_2.png", 10.0, 75.0));
  Set(std::make_unique<ColorTextureAssociation>(1026, "Granite_6.png", 10.0, 98765432.1));
}

bool SurfaceTextureManager::LoadSettings(const char* path) {
  char chosen[1024] = {};
  // Without a path, the file picker starts in the prjdir$ folder; any answer other than accepted
  // returns false with nothing changed.
  if (!path || !*path) {
    char project[kLispVariableMaxLength + 1] = {};
    GetLispVariable(project, sizeof project, "prjdir$");
    if (SelectFile("Color to Texture INI File", project, "ini", 0, chosen, sizeof chosen) !=
        kSelectFileAccepted)
      return false;
    path = chosen;
  }
  // Only the first record of the table is used. When no table or no first record comes back,
  // whatever table there is is released and the manager is left as it was.
  ZnUniTableBase* table = ReadTables(path);
  ZnUniRecordBase* first = table ? table->GetFirstRecord() : nullptr;
  if (!first) {
    if (table) {
      table->ReleaseChain();
      table->Release(table);
    }
    return false;
  }
  // From here the old associations are gone. The three slope defaults come first so that file
  // entries of the same colour override them. Keys missing from the record leave the mode, scale
  // and single name as they were.
  textures.clear();
  SetDefaultSlopeTextures();
  first->GetInt("TextureMode", textureMode);
  double scale = singleTextureScale;
  // A scale of 0 or below becomes 1.0, so -2 gives 1.0.
  if (first->GetDouble("SingleTextureScale", scale)) singleTextureScale = scale <= 0 ? 1.0 : scale;
  char text[1024];
  if (first->GetTextValue("SingleTextureName", text, sizeof text)) singleTextureName = text;
  ZnUniRecordBase* children = first->GetFirstChild();
  // The entries are the children of a record named Entries, found among the first record's
  // children; each child becomes one association.
  if (ZnUniRecordBase* entries = children ? children->FindRecord("Entries", nullptr) : nullptr) {
    for (ZnUniRecordBase* entry = entries->GetFirstChild(); entry; entry = entry->GetNext()) {
      auto association = std::make_unique<ColorTextureAssociation>();
      entry->GetInt("Color", association->colour);
      if (entry->GetTextValue("TextureName", text, sizeof text)) association->textureName = text;
      double value;
      // Unlike the single scale, a scale of exactly 0 is kept here; only negative scales become
      // 1.0.
      if (entry->GetDouble("TextureScale", value)) association->textureScale = value < 0 ? 1.0 : value;
      if (entry->GetDouble("MaxRange", value)) association->maxRange = value;
      Set(std::move(association));
    }
  }
  // Releases the chain and then the table itself, in the same order as the early exit.
  table->ReleaseChain();
  table->Release(table);
  return true;
}
