// The model objects' XML: exact output, defaults left out, round trips,
// and what bad input does.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>

#include "modelobjects/block_ref_model_object.h"
#include "modelobjects/entity_model_object.h"
#include "modelobjects/model_model_object.h"
#include "modelobjects/model_object_document.h"
#include "modelobjects/model_temp_folder.h"
#include "modelobjects/surface_texture_manager.h"
#include "modelobjects/xml_io.h"
#include "platform/process.h"
#include "tests/support/processes.h"

namespace {

// Every test works in a temporary folder of its own.
class ModelObjectsXml : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test name, so tests and concurrent runs never
  // share one. It is then registered through SetModelTempFolder for the code under test.
  void SetUp() override {
    user_ = std::filesystem::temp_directory_path() /
            ("zn_modelobjects_" + std::to_string(platform::GetCurrentProcessId()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(user_);
    holder_ = std::make_unique<ModelTempFolder>();
    holder_->userFolder = user_.string().c_str();
    SetModelTempFolder(holder_.get());
  }
  // The holder is unregistered before it is destroyed, so no registered pointer outlives it; only
  // then is the folder removed with whatever the test wrote there.
  void TearDown() override {
    SetModelTempFolder(nullptr);
    holder_.reset();
    std::filesystem::remove_all(user_);
  }
  std::filesystem::path user_;
  std::unique_ptr<ModelTempFolder> holder_;
};

// Names come back in document order, so a test can check the exact order as well as which
// attributes were written.
std::vector<std::string> AttributeNames(const TiXmlElement* e) {
  std::vector<std::string> names;
  for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) names.push_back(a->Name());
  return names;
}

// Only element children are listed; text and comments are passed over.
std::vector<std::string> ChildNames(const TiXmlElement* e) {
  std::vector<std::string> names;
  for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
    names.push_back(c->Value());
  return names;
}

// Floating fields are compared exactly, so the writer must give back the very same double after
// reading. The values used, such as 10.5 and 0.125, are short in decimal.
void ExpectBaseEqual(const ModelObjectBase& a, const ModelObjectBase& b) {
  EXPECT_STREQ(a.name.GetText(), b.name.GetText());
  EXPECT_EQ(a.haveCenter, b.haveCenter);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.center[i], b.center[i]);
    EXPECT_EQ(a.rotation[i], b.rotation[i]);
    EXPECT_EQ(a.extrusion[i], b.extrusion[i]);
  }
  EXPECT_EQ(a.xscale, b.xscale);
  EXPECT_STREQ(a.layer.GetText(), b.layer.GetText());
  EXPECT_EQ(a.baseColor, b.baseColor);
  EXPECT_EQ(a.visible, b.visible);
  EXPECT_EQ(a.zeroTrans, b.zeroTrans);
  EXPECT_EQ(a.renderMode, b.renderMode);
  EXPECT_EQ(a.alpha, b.alpha);
}

// Packing the twelve integer settings into vectors makes a mismatch print both full lists in one
// message.
void ExpectModelObjectEqual(const ModelObject& a, const ModelObject& b) {
  ExpectBaseEqual(a, b);
  EXPECT_EQ(a.ambient, b.ambient);
  EXPECT_EQ(a.specular, b.specular);
  EXPECT_EQ(a.emitted, b.emitted);
  EXPECT_EQ(a.diffuse, b.diffuse);
  EXPECT_EQ(std::vector<int>({a.shadeMode, a.fillMode, a.shineLevel, a.colorStart, a.colorMid1,
                              a.colorMid2, a.colorEnd, a.colorEdge, a.colorByElevation,
                              a.colorByNormal, a.showEdges, a.ownShading}),
            std::vector<int>({b.shadeMode, b.fillMode, b.shineLevel, b.colorStart, b.colorMid1,
                              b.colorMid2, b.colorEnd, b.colorEdge, b.colorByElevation,
                              b.colorByNormal, b.showEdges, b.ownShading}));
}

// Every field is moved off its default, because defaults are left out of the output; a field that
// the writer dropped would otherwise still read back equal.
void Customise(ModelObject& o) {
  o.name = "site.surface";
  o.haveCenter = 1;
  o.center[0] = 10.5, o.center[1] = -2, o.center[2] = 3.25;
  o.rotation[2] = 0.125;
  o.extrusion[0] = 0.5, o.extrusion[2] = 0.75;
  o.xscale = 2.5;
  o.layer = "Roads";
  o.baseColor = 42;
  o.visible = 0;
  o.zeroTrans = 0;
  o.renderMode = 3;
  o.alpha = 0.5f;
  o.ambient = 0.3, o.specular = 0.2, o.emitted = 0.1, o.diffuse = 0.9;
  o.shadeMode = 2, o.fillMode = 1, o.shineLevel = 7;
  o.colorStart = 5, o.colorMid1 = 6, o.colorMid2 = 7, o.colorEnd = 8, o.colorEdge = 9;
  o.colorByElevation = 1, o.colorByNormal = 1, o.showEdges = 1, o.ownShading = 1;
}

// The scene is what references are resolved against when reading. The cast gives null when reading
// failed or built another type, so callers ASSERT_TRUE before use.
template <class T>
std::unique_ptr<T> RoundTrip(ModelObjectBase& object, const std::vector<ModelObjectBase*>& scene = {}) {
  std::string text = WriteModelObjectXml(object);
  EXPECT_FALSE(text.empty());
  qsString error;
  std::unique_ptr<ModelObjectBase> back = ReadModelObjectXml(text.c_str(), scene, error);
  EXPECT_TRUE(back) << error.GetText() << "\n" << text;
  return std::unique_ptr<T>(dynamic_cast<T*>(back.release()));
}

}  // namespace

// XmlReal rounds to the given decimals, then drops trailing zeros but keeps one after the point.
// So 0.125 at 2 gives "0.13", 2.0 gives "2.0", and 1e-9 at 8 gives "0.0". With 0 decimals no point
// is written, as "100" shows.
TEST(XmlNumbers, FixedPointWithoutTrailingZeros) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{2.5, 8, "2.5"},   {2.0, 8, "2.0"},  {0.125, 2, "0.13"}, {-3, 8, "-3.0"},
               {0.1, 8, "0.1"},   {1e-9, 8, "0.0"}, {1234567.875, 4, "1234567.875"},
               {0.5, 4, "0.5"},   {100, 0, "100"}};
  for (const Case& c : cases) EXPECT_EQ(XmlReal(c.value, c.decimals), c.text) << c.value;
}

// With only a name set, Base carries exactly these five attributes in this order, and BaseColor is
// its one child, holding the default 1.
TEST_F(ModelObjectsXml, DefaultObjectWritesOnlyTheListedBaseParts) {
  ModelObjectBase object;
  object.name = "a";
  TiXmlDocument document;
  ASSERT_EQ(object.WriteXml(&document, 0), 1);
  const TiXmlElement* base = document.RootElement();
  ASSERT_TRUE(base);
  EXPECT_STREQ(base->Value(), "Base");
  EXPECT_EQ(AttributeNames(base),
            (std::vector<std::string>{"name", "HaveCenter", "Visible", "ZeroTrans", "RenderMode"}));
  EXPECT_EQ(ChildNames(base), std::vector<std::string>{"BaseColor"});
  EXPECT_STREQ(base->FirstChildElement("BaseColor")->GetText(), "1");
  // A centre with only z set and the layer "0" are not written.
  object.center[2] = 5;
  TiXmlDocument again;
  object.WriteXml(&again, 0);
  EXPECT_EQ(ChildNames(again.RootElement()), std::vector<std::string>{"BaseColor"});
  qsString error;
  ModelObjectBase back;
  ASSERT_EQ(back.ReadXml(again.RootElement(), error), 1);
  // The z of 5 is lost in the round trip: reading leaves the default 0.
  EXPECT_EQ(back.center[2], 0);
}

// Only the Base name is given. Every other field must match a freshly made ModelModelObject, and
// no model is attached.
TEST_F(ModelObjectsXml, ModelObjWithDefaultsAndMissingAttributesTakeDefaults) {
  qsString error;
  auto object = ReadModelObjectXml("<ModelObj><Base name=\"m\"/></ModelObj>", {}, error);
  ASSERT_TRUE(object) << error.GetText();
  ModelModelObject defaults;
  defaults.name = "m";
  ExpectModelObjectEqual(*dynamic_cast<ModelModelObject*>(object.get()), defaults);
  EXPECT_FALSE(dynamic_cast<ModelModelObject*>(object.get())->GetModel());
}

TEST_F(ModelObjectsXml, ModelObjectRoundTripKeepsEveryField) {
  ModelModelObject object;
  Customise(object);
  auto back = RoundTrip<ModelModelObject>(object);
  ASSERT_TRUE(back);
  ExpectModelObjectEqual(*back, object);
}

// A model is attached, so writing saves it as a file in the model temporary folder and names it by
// URL; reading loads it from there. The four faces close a tetrahedron over four points.
TEST_F(ModelObjectsXml, SolidModelTravelsAsModelFileInTheTemporaryFolder) {
  ModelModelObject object;
  Customise(object);
  object.buildByLayer = 0;
  auto model = std::make_unique<ZnSmartModel>();
  int32_t a = model->AddPoint(0, 0, 0), b = model->AddPoint(1, 0, 0), c = model->AddPoint(0, 1, 0),
          d = model->AddPoint(0, 0, 1);
  model->AddTriangleFace(a, c, b, true);
  model->AddTriangleFace(a, b, d, true);
  model->AddTriangleFace(b, c, d, true);
  model->AddTriangleFace(c, a, d, true);
  // One shape's colour changes to show colours survive the file; after reading, ListColours gives
  // 256 and 300.
  model->GetModelShape(2)->colour = 300;
  object.SetModel(std::move(model));
  std::string text = WriteModelObjectXml(object);
  EXPECT_NE(text.find("URL=\"surface.mdl\""), std::string::npos) << text;
  std::string folder = CurrentModelTempFolder().Use();
  // The folder name carries the process id after "modelTemp", so processes running at once write
  // to different folders.
  EXPECT_NE(folder.find("modelTemp" + std::to_string(platform::GetCurrentProcessId())), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder + "surface.mdl"));
  qsString error;
  auto back = ReadModelObjectXml(text.c_str(), {}, error);
  ASSERT_TRUE(back) << error.GetText();
  auto* model2 = dynamic_cast<ModelModelObject*>(back.get());
  ExpectModelObjectEqual(*model2, object);
  EXPECT_EQ(model2->buildByLayer, 0);
  ASSERT_TRUE(model2->GetModel());
  EXPECT_EQ(model2->GetModel()->CountShapes(), 4);
  EXPECT_EQ(model2->GetModel()->CountPoints(), 4);
  EXPECT_EQ(model2->ListColours(), (std::vector<int>{256, 300}));
}

// A file name keeps what follows the first dot of the object name: "a.b.c" gives "b.c.mdl". When
// the name starts with a dot or has none, the whole name is used, as ".hidden.mdl" and "plain.mdl"
// show.
TEST_F(ModelObjectsXml, ModelFileNamesFollowTheObjectName) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {{"site.surface", "surface.mdl"}, {".hidden", ".hidden.mdl"},
               {"plain", "plain.mdl"}, {"a.b.c", "b.c.mdl"}};
  for (const Case& c : cases) EXPECT_STREQ(ModelFileName(c.name).GetText(), c.file) << c.name;
  // Writing a model whose object has no name fails: WriteXml returns 0, leaves the document
  // without a root and sets writeError.
  ModelModelObject unnamed;
  unnamed.SetModel(std::make_unique<ZnSmartModel>());
  TiXmlDocument document;
  EXPECT_EQ(unnamed.WriteXml(&document, 0), 0);
  EXPECT_FALSE(document.RootElement());
  EXPECT_STREQ(unnamed.writeError.GetText(), "The model must have a name.\n");
}

TEST_F(ModelObjectsXml, EntityRoundTripWithPolylineAndTexts) {
  EntityModelObject entity;
  Customise(entity);
  entity.handle = "1F";
  entity.color = 4;
  entity.shape = 2;
  entity.polylineWidth = 0.25;
  entity.closed = 1;
  entity.is3d = true;
  entity.polyline = {{1, 2, 0, 0}, {3, 4, 5, 0}, {6, 7, 8, 0.5}, {9, 10, 0, -1}};
  EntityTextItem item;
  item.text = "label";
  item.x = 1, item.y = 2, item.z = 3, item.angle = 45, item.size = 2.5, item.color = 3;
  item.visible = 0;
  item.layer = "Text";
  entity.texts.push_back(item);
  TiXmlDocument document;
  ASSERT_EQ(entity.WriteXml(&document, 0), 1);
  const TiXmlElement* coordinates =
      document.RootElement()->FirstChildElement("pline")->FirstChildElement("coordinates");
  std::vector<std::string> texts;
  // Each point is its own text node ending in a space, and trailing zeros are left off. So
  // (1,2,0,0) becomes "1.0,2.0 ", while a zero z stays when a fourth value follows, as in
  // "9.0,10.0,0.0,-1.0 ".
  for (const TiXmlNode* n = coordinates->FirstChild(); n; n = n->NextSibling())
    texts.push_back(n->Value());
  EXPECT_EQ(texts, (std::vector<std::string>{"1.0,2.0 ", "3.0,4.0,5.0 ", "6.0,7.0,8.0,0.5 ",
                                             "9.0,10.0,0.0,-1.0 "}));
  auto back = RoundTrip<EntityModelObject>(entity);
  ASSERT_TRUE(back);
  ExpectModelObjectEqual(*back, entity);
  EXPECT_STREQ(back->handle.GetText(), "1F");
  EXPECT_EQ(back->color, 4);
  EXPECT_EQ(back->shape, 2);
  EXPECT_EQ(back->polylineWidth, 0.25);
  EXPECT_EQ(back->closed, 1);
  EXPECT_TRUE(back->is3d);
  // is2dPolyline was never set on the written entity, and setting is3d must not make reading turn
  // it on.
  EXPECT_FALSE(back->is2dPolyline);
  EXPECT_EQ(back->polyline, entity.polyline);
  ASSERT_EQ(back->texts.size(), 1u);
  EXPECT_STREQ(back->texts[0].text.GetText(), "label");
  EXPECT_EQ(back->texts[0].size, 2.5);
  EXPECT_EQ(back->texts[0].visible, 0);
  EXPECT_STREQ(back->texts[0].layer.GetText(), "Text");
}

// The block name is looked up without regard to case among symbol definitions only. "TREE" and
// "tree" both match "Tree" and the later one wins. The selection set named exactly "Tree" is
// passed over.
TEST_F(ModelObjectsXml, BlockReferenceResolvesTheLastDefinitionByName) {
  SymbolDefModelObject first, second;
  SelectionSetModelObject notDefinition;
  first.name = "TREE", second.name = "tree", notDefinition.name = "Tree";
  std::vector<ModelObjectBase*> scene{&first, &second, &notDefinition};
  BlockRefModelObject reference;
  reference.name = "ref";
  reference.blockName = "Tree";
  reference.handle = "A0";
  reference.yscale = 2, reference.zscale = 3;
  reference.surface = true;
  reference.center[0] = 1;
  auto back = RoundTrip<BlockRefModelObject>(reference, scene);
  ASSERT_TRUE(back);
  ExpectBaseEqual(*back, reference);
  EXPECT_TRUE(back->surface);
  EXPECT_EQ(back->yscale, 2);
  EXPECT_EQ(back->zscale, 3);
  EXPECT_STREQ(back->handle.GetText(), "A0");
  EXPECT_EQ(back->definition, &second);

  qsString error;
  std::string text = WriteModelObjectXml(reference);
  // With only the selection set in the scene, nothing defines the block, so reading fails with
  // this message.
  EXPECT_FALSE(ReadModelObjectXml(text.c_str(), {&notDefinition}, error));
  EXPECT_STREQ(error.GetText(), "Error: Block Tree not defined.\n");
}

TEST_F(ModelObjectsXml, TextureManagerRoundTripAndRepeatedColours) {
  SurfaceTextureManager manager;
  manager.textureMode = 2;
  manager.singleTextureScale = 4;
  manager.singleTextureName = "Sand.png";
  manager.Set(std::make_unique<ColorTextureAssociation>(3, "Water.png", 2.5, 0));
  manager.Set(std::make_unique<ColorTextureAssociation>(7, "Rock.png", 1, 12.5));
  manager.SetDefaultSlopeTextures();
  TiXmlDocument document;
  ASSERT_EQ(manager.WriteXml(&document), 1);
  const TiXmlElement* list = document.RootElement()->FirstChildElement("Textures");
  // Only colours 3 and 7 give pairs; the three slope textures added by SetDefaultSlopeTextures are
  // not written.
  EXPECT_EQ(ChildNames(list), (std::vector<std::string>{"ColorTexturePair", "ColorTexturePair"}));
  SurfaceTextureManager back;
  qsString error;
  ASSERT_EQ(back.ReadXml(document.RootElement(), error), 1) << error.GetText();
  EXPECT_EQ(back.textureMode, 2);
  EXPECT_EQ(back.singleTextureScale, 4);
  EXPECT_STREQ(back.singleTextureName.GetText(), "Sand.png");
  ASSERT_TRUE(back.Find(3));
  EXPECT_EQ(back.Find(3)->textureScale, 2.5);
  EXPECT_EQ(back.Find(7)->maxRange, 12.5);
  EXPECT_FALSE(back.Find(1024));  // mode 2 writes colours below 1024 only

  // The same colour appears twice. The later pair replaces the earlier one wholly, taking both
  // name and scale, and leaves a single entry.
  TiXmlDocument pairs;
  pairs.Parse(
      "<SurfaceTextureManager TextureMode=\"4\"><Textures>"
      "<ColorTexturePair Color=\"5\" TextureName=\"a.png\"/>"
      "<ColorTexturePair Color=\"5\" TextureName=\"b.png\" TextureScale=\"3\"/>"
      "</Textures></SurfaceTextureManager>");
  SurfaceTextureManager repeated;
  ASSERT_EQ(repeated.ReadXml(pairs.RootElement(), error), 1);
  EXPECT_STREQ(repeated.Find(5)->textureName.GetText(), "b.png");
  EXPECT_EQ(repeated.Find(5)->textureScale, 3);
  EXPECT_EQ(repeated.textures.size(), 1u);
}

// SetDefaultSlopeTextures fills colours 1024 to 1026, each at texture scale 10, with rising
// maximum ranges.
TEST_F(ModelObjectsXml, DefaultSlopeTextures) {
  SurfaceTextureManager manager;
  manager.SetDefaultSlopeTextures();
  struct Case {
    int colour;
    const char* name;
    double range;
  } cases[] = {{1024, "Grass_5.png", 10.0}, {1025, "Dirt_2.png", 75.0},
               {1026, "Granite_6.png", 98765432.1}};
  for (const Case& c : cases) {
    const ColorTextureAssociation* a = manager.Find(c.colour);
    ASSERT_TRUE(a) << c.colour;
    EXPECT_STREQ(a->textureName.GetText(), c.name);
    EXPECT_EQ(a->textureScale, 10.0);
    EXPECT_EQ(a->maxRange, c.range);
  }
}

// Each failure returns null and leaves a message. It is matched as a substring, so a case need
// only give the telling part.
TEST_F(ModelObjectsXml, BadInputEndsInFalseWithAMessage) {
  struct Case {
    const char* xml;
    const char* message;
  } cases[] = {
      {"<ModelObj><Base name=\"x\"></ModelObj>", "Error: malformed XML"},
      {"", "Error: malformed XML"},
      // A character cut at the end of the text (TinyXML would step past the end).
      {"<Model \xe1URL=\"m.m\xe1\xe1", "Error: malformed XML: the text is not UTF-8.\n"},
      {"<ModelObj><Base name=\"\xc0\xaf\"/></ModelObj>", "not UTF-8"},
      {"<Sky name=\"x\"/>", "Error: unknown model object element <Sky>.\n"},
      {"<ModelObj><Base/></ModelObj>", "Model must have name\n"},
      {"<Model URL=\"gone.mdl\"><ModelObj><Base name=\"x\"/></ModelObj></Model>",
       "Error: Model file gone.mdl not found.\n"},
      {"<Model URL=\"../x.mdl\"/>", "is not a plain file name"},
      {"<ModelObj shademode=\"99999999999\"><Base name=\"x\"/></ModelObj>",
       "Error: bad value '99999999999' for shademode in <ModelObj>.\n"},
      {"<ModelObj ambient=\"nan\"><Base name=\"x\"/></ModelObj>", "bad value 'nan'"},
      {"<ModelObj><Base name=\"x\"><BaseColor>red</BaseColor></Base></ModelObj>",
       "bad value 'red' for BaseColor"},
      {"<Entity><pline><coordinates>1,2 x,3</coordinates></pline></Entity>", "bad value 'x'"},
      {"<BlockRef yscale=\"1e999\"/>", "bad value '1e999'"},
  };
  // Each case gets a fresh error string, so text left by an earlier case cannot satisfy the check.
  for (const Case& c : cases) {
    qsString error;
    EXPECT_FALSE(ReadModelObjectXml(c.xml, {}, error)) << c.xml;
    EXPECT_NE(std::string(error.GetText()).find(c.message), std::string::npos)
        << c.xml << " gave " << error.GetText();
  }
  // Unknown children and attributes inside a known element are passed over.
  qsString error;
  // Unknown attributes and elements inside a known element do not fail the read; only an unknown
  // top element does, as <Sky> shows.
  EXPECT_TRUE(ReadModelObjectXml("<ModelObj odd=\"1\"><Base name=\"x\"/><Odd/></ModelObj>", {}, error));
}
