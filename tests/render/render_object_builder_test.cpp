// The render-object builders: which render object and which companion each
// kind of model object gets, and what goes to the debugger output when a
// companion or a render object cannot be had. No OpenGL context is needed:
// companions make their buffers only when they draw.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modelobjects/block_ref_model_object.h"
#include "modelobjects/entity_model_object.h"
#include "modelobjects/model_model_object.h"
#include "render/render_object_builder.h"
#include "render/render_object_companions.h"
#include "render/scene_model_objects.h"
#include "render_fixture.h"

namespace {

using render_test::FolderAndTrace;

// Keeps one reference to a render object for the length of a test.
struct Held {
  // Takes the test's own reference at once, so the render object outlives every check in its
  // scope; a null result is allowed, and then no count is touched.
  explicit Held(RenderObject* made) : object(made) {
    if (object) object->AddRef();
  }
  // Drops the reference taken in the constructor, so each render object made in a loop turn is let
  // go at the end of that turn.
  ~Held() {
    if (object) object->Release();
  }
  // Lets a test write made->GetImp(), while object is still read directly wherever the raw pointer
  // itself is compared.
  RenderObject* operator->() const { return object; }
  RenderObject* object;
};

// One row per kind of model object: a label for SCOPED_TRACE, the expected render-object and
// companion class names, the companion's type number, and whether the companion keeps the list
// passed to CreateRenderObject.
struct KindCase {
  const char* label;
  // Called once per use, so each loop turn and each test gets a model object of its own.
  std::function<ModelObjectBase*()> make;
  const char* renderObject;
  const char* companion;
  int number;
  // False for the sky and for the rows that match no kind: their companion's GetList is null even
  // when a scene list is passed.
  bool getsList;
};

// The mipMap flag alone picks the row: true gives MipMappedRenderObject with number 5, false gives
// TexturedRenderObject with number 4.
TexturedModelObj* Textured(bool mipMap) {
  auto* object = new TexturedModelObj;
  object->mipMap = mipMap;
  return object;
}

// isDefinition does not change the outcome: both selection-set rows expect
// SelectionSetRenderObject and number 2.
SelectionSetModelObject* SelectionSet(bool definition) {
  auto* object = new SelectionSetModelObject;
  object->isDefinition = definition;
  return object;
}

// Every type number from 0 to 12 appears at least once; the last four rows check that ModelObject,
// EntityModelObjectBase, ModelObjectBase and a null pointer all come out as a plain RenderObject
// with RenderObjectGL number 0.
const KindCase kKinds[] = {
    {"block reference", [] { return new BlockRefModelObject; }, "BlockRefRenderObject",
     "BlockRefRenderObjectGL", 1, true},
    {"selection set", [] { return SelectionSet(false); }, "SelectionSetRenderObject",
     "SelectionSetRenderObjectGL", 2, true},
    {"block-defining selection set", [] { return SelectionSet(true); },
     "SelectionSetRenderObject", "SelectionSetRenderObjectGL", 2, true},
    {"entity", [] { return new EntityModelObject; }, "EntityRenderObject",
     "EntityRenderObjectGL", 3, true},
    {"complex entity", [] { return new ComplexEntityModelObject; }, "ComplexEntityRenderObject",
     "ComplexEntityRenderObjectGL", 12, true},
    {"mip-mapped textured surface", [] { return Textured(true); }, "MipMappedRenderObject",
     "MipMappedRenderObjectGL", 5, true},
    {"textured surface", [] { return Textured(false); }, "TexturedRenderObject",
     "TexturedRenderObjectGL", 4, true},
    {"geo-textured surface", [] { return new GeoTexturedModelObj; }, "GeoTexturedRenderObject",
     "GeoTexturedRenderObjectGL", 6, true},
    {"surface", [] { return new SurfaceModelObject; }, "SurfaceRenderObject",
     "SurfaceRenderObjectGL", 7, true},
    {"symbol definition", [] { return new SymbolDefModelObject; }, "SymbolDefRenderObject",
     "SymbolDefRenderObjectGL", 8, true},
    {"solid model", [] { return new ModelModelObject; }, "ModelRenderObject",
     "ModelRenderObjectGL", 9, true},
    {"block map", [] { return new BlockMapModelObject; }, "BlockMapRenderObject",
     "BlockMapRenderObjectGL", 10, true},
    {"sky", [] { return new SkyModelObject; }, "RenderObject", "SkyRenderer", 11, false},
    {"plain model object", [] { return new ModelObject; }, "RenderObject", "RenderObjectGL", 0,
     false},
    {"entity base (another ModelObject)", [] { return new EntityModelObjectBase; },
     "RenderObject", "RenderObjectGL", 0, false},
    {"model-object base (no row matches)", [] { return new ModelObjectBase; }, "RenderObject",
     "RenderObjectGL", 0, false},
    {"no model object", []() -> ModelObjectBase* { return nullptr; }, "RenderObject",
     "RenderObjectGL", 0, false},
};

// Members are built in declaration order, so companions_ exists before builder_ is given it;
// swapping the two lines would hand builder_ an object not yet constructed.
class Builders : public FolderAndTrace {
 protected:
  RenderObjectBuilderGL companions_;
  RenderObjectBuilder builder_{companions_};
};

// All kinds share one scene list, so the getsList column can compare the companion's list with its
// address.
TEST_F(Builders, EachModelObjectKindGetsItsRenderObjectAndCompanion) {
  RenderObjectList scene;
  for (const KindCase& kind : kKinds) {
    SCOPED_TRACE(kind.label);
    ModelObjectBase* model = kind.make();
    // Wrapped at once, so the render object lives until the end of this turn and no earlier.
    Held made(builder_.CreateRenderObject(model, &scene));
    ASSERT_NE(made.object, nullptr);
    EXPECT_STREQ(made->GetClassName(), kind.renderObject);
    // GetImp gives the companion through its base; dynamic_cast checks it is a RenderObjectGL
    // before the OpenGL getters are used.
    auto* companion = dynamic_cast<RenderObjectGL*>(made->GetImp());
    ASSERT_NE(companion, nullptr);
    EXPECT_STREQ(companion->GetClassName(), kind.companion);
    EXPECT_EQ(companion->GetTypeNumber(), kind.number);
    EXPECT_EQ(companion->GetRenderObject(), made.object);
    EXPECT_EQ(companion->GetList(), kind.getsList ? &scene : nullptr);
    // For the complex entity (number 12) the render object shows a solid-model object made for it,
    // not the entity passed in, so the test deletes the entity itself; for every other kind,
    // including the null row, the passed pointer comes back.
    if (kind.number == ComplexEntityRenderObjectGL::kTypeNumber) {
      // Shown through a solid-model object made for it.
      EXPECT_STREQ(made->GetModelObject()->GetClassName(), "ModelModelObject");
      delete model;
    } else {
      EXPECT_EQ(made->GetModelObject(), model);
    }
  }
  // An empty trace shows that no row, not even the null model object, reported an unknown type or
  // a failed companion.
  EXPECT_EQ(DebugOutput(), "");
}

// The values 5, 0 and 4.5 are arbitrary; the test checks that name, base colour, shade mode and
// center reach the solid-model copy unchanged. A null list is accepted.
TEST_F(Builders, SolidModelMadeForAComplexEntityCarriesItsLooks) {
  auto* entity = new ComplexEntityModelObject;
  entity->name = "kerb";
  entity->baseColor = 5;
  entity->shadeMode = 0;
  entity->center[2] = 4.5;
  Held made(builder_.CreateRenderObject(entity, nullptr));
  auto* model = dynamic_cast<ModelModelObject*>(made->GetModelObject());
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(model->GetName(), "kerb");
  EXPECT_EQ(model->baseColor, 5);
  EXPECT_EQ(model->shadeMode, 0);
  EXPECT_EQ(model->center[2], 4.5);
  // The render object refers to the solid-model copy, so the entity is the test's to delete.
  delete entity;
}

TEST_F(Builders, BlockReferenceCompanionRecordsTheDefinitionItWasGiven) {
  // This symbol-definition render object is given later to CreateBlockRefRenderObject as the
  // definition to record.
  Held definition(builder_.CreateRenderObject(new SymbolDefModelObject, nullptr));
  // Through the kinds: the definition is cleared first, so none is recorded.
  Held byKind(builder_.CreateRenderObject(new BlockRefModelObject, nullptr));
  auto* companion = dynamic_cast<BlockRefRenderObjectGL*>(byKind->GetImp());
  ASSERT_NE(companion, nullptr);
  EXPECT_EQ(companion->GetBlockDefinition(), nullptr);

  // A new reference to a known definition.
  Held reference(builder_.CreateBlockRefRenderObject(definition.object));
  ASSERT_NE(reference.object, nullptr);
  EXPECT_STREQ(reference->GetClassName(), "BlockRefRenderObject");
  EXPECT_STREQ(reference->GetModelObject()->GetClassName(), "BlockRefModelObject");
  // static_cast relies on the class name checked two lines up.
  EXPECT_EQ(static_cast<BlockRefRenderObject*>(reference.object)->blockDefinition,
            definition.object);
  companion = dynamic_cast<BlockRefRenderObjectGL*>(reference->GetImp());
  ASSERT_NE(companion, nullptr);
  EXPECT_EQ(companion->GetBlockDefinition(), definition.object);
  EXPECT_EQ(companion->GetRenderObject(), reference.object);
}

TEST_F(Builders, EntityAndPlainCreations) {
  // Two vertices of four values each; the companion gets number 3, as in the entity row, and no
  // list because none was given.
  std::vector<EntityVertex> chain = {{1, 2, 0, 0}, {3, 4, 5, 0.5}};
  Held entity(builder_.CreateEntityRenderObject(chain, 6));
  ASSERT_NE(entity.object, nullptr);
  auto* model = dynamic_cast<EntityModelObject*>(entity->GetModelObject());
  ASSERT_NE(model, nullptr);
  // Compared as a whole, so both vertices keep their order and all four values.
  EXPECT_EQ(model->polyline, chain);
  EXPECT_EQ(model->color, 6);
  auto* companion = dynamic_cast<RenderObjectGL*>(entity->GetImp());
  ASSERT_NE(companion, nullptr);
  EXPECT_EQ(companion->GetTypeNumber(), 3);
  EXPECT_EQ(companion->GetList(), nullptr);

  // The plain render object has no model object and gets the same companion as the rows that match
  // no kind: RenderObjectGL, number 0.
  Held plain(builder_.CreatePlainRenderObject());
  ASSERT_NE(plain.object, nullptr);
  EXPECT_STREQ(plain->GetClassName(), "RenderObject");
  EXPECT_EQ(plain->GetModelObject(), nullptr);
  companion = dynamic_cast<RenderObjectGL*>(plain->GetImp());
  ASSERT_NE(companion, nullptr);
  EXPECT_STREQ(companion->GetClassName(), "RenderObjectGL");
  EXPECT_EQ(companion->GetTypeNumber(), 0);
}

// Each number below 0 or above 12 is refused by both builders; the two calls together leave both
// lines twice. Clearing the trace every turn checks each number on its own.
TEST_F(Builders, CompanionNumbersOutsideTheTableAreRefusedWithBothLines) {
  Held plain(builder_.CreatePlainRenderObject());
  for (int number : {-1, 13, 1000}) {
    SCOPED_TRACE(number);
    ClearDebugOutput();
    EXPECT_EQ(companions_.CreateRenderObjectGL(number, plain.object, nullptr), nullptr);
    EXPECT_EQ(builder_.CreateRenderObjectGL(number, plain.object), nullptr);
    EXPECT_EQ(DebugOutput(),
              "Unrecognized RenderObject Type.\nCould not create RenderObjectGL.\n"
              "Unrecognized RenderObject Type.\nCould not create RenderObjectGL.\n");
  }
  // Every number of the table makes its companion.
  for (int number = 0; number <= 12; ++number) {
    // The test owns each companion returned here and deletes it at once.
    std::unique_ptr<RenderObjectImp> made(builder_.CreateRenderObjectGL(number, plain.object));
    ASSERT_NE(made, nullptr) << number;
    // static_cast relies on each companion in the table being a RenderObjectGL, as the kinds test
    // shows with dynamic_cast.
    EXPECT_EQ(static_cast<RenderObjectGL*>(made.get())->GetTypeNumber(), number);
  }
}

// With no render object, neither a companion of the table (7, the surface one) nor a
// block-reference companion is made; each call writes only the "Could not create" line, since 7 is
// a known number.
TEST_F(Builders, CompanionWithoutARenderObjectCannotBeMade) {
  EXPECT_EQ(companions_.CreateRenderObjectGL(7, nullptr, nullptr), nullptr);
  EXPECT_EQ(companions_.CreateBlockRefRenderObjectGL(nullptr, nullptr), nullptr);
  EXPECT_EQ(DebugOutput(), "Could not create RenderObjectGL.\nCould not create RenderObjectGL.\n");
}

// An OpenGL builder that makes no companion, and counts the requests.
class RefusingBuilderGL : public RenderObjectBuilderImp {
 public:
  // Records the number asked for and makes nothing, so the builder's handling of a refused
  // companion can be watched.
  RenderObjectImp* CreateRenderObjectGL(int typeNumber, RenderObject*,
                                        const RenderObjectList*) override {
    numbers.push_back(typeNumber);
    return nullptr;
  }
  // Block-reference requests are recorded as -1, a number no row uses, so they can be told apart.
  RenderObjectImp* CreateBlockRefRenderObjectGL(RenderObject*, RenderObject*) override {
    numbers.push_back(-1);
    return nullptr;
  }
  // Requests in the order they arrived.
  std::vector<int> numbers;
};

// With every request refused, the builder still returns the render object of the right class, with
// a null companion.
TEST_F(Builders, RenderObjectComesWithoutCompanionWhenNoneCanBeMade) {
  for (const KindCase& kind : kKinds) {
    SCOPED_TRACE(kind.label);
    // A fresh refusing builder each turn, so numbers holds only this kind's requests.
    RefusingBuilderGL refusing;
    RenderObjectBuilder builder(refusing);
    ModelObjectBase* model = kind.make();
    Held made(builder.CreateRenderObject(model, nullptr));
    ASSERT_NE(made.object, nullptr);
    EXPECT_STREQ(made->GetClassName(), kind.renderObject);
    EXPECT_EQ(made->GetImp(), nullptr);
    // Only the matched kind's companion was asked for: no later row.
    EXPECT_EQ(refusing.numbers, std::vector<int>{kind.number});
    // As in the kinds test, the complex entity is not the render object's model object, so it is
    // deleted here.
    if (kind.number == ComplexEntityRenderObjectGL::kTypeNumber) delete model;
  }
  RefusingBuilderGL refusing;
  RenderObjectBuilder builder(refusing);
  // A null definition still gives a render object; its only request is the block-reference one,
  // recorded as -1.
  Held reference(builder.CreateBlockRefRenderObject(nullptr));
  ASSERT_NE(reference.object, nullptr);
  EXPECT_EQ(reference->GetImp(), nullptr);
  EXPECT_EQ(refusing.numbers, std::vector<int>{-1});
}

// With no OpenGL builder given, render objects come with a null companion, CreateRenderObjectGL
// returns null, and unlike the refused numbers nothing is written to the debugger output.
TEST_F(Builders, BuilderWithoutOpenGLBuilderMakesRenderObjectsWithoutCompanions) {
  RenderObjectBuilder alone;
  Held plain(alone.CreatePlainRenderObject());
  ASSERT_NE(plain.object, nullptr);
  EXPECT_EQ(plain->GetImp(), nullptr);
  EXPECT_EQ(alone.CreateRenderObjectGL(0, plain.object), nullptr);
  Held surface(alone.CreateRenderObject(new SurfaceModelObject, nullptr));
  ASSERT_NE(surface.object, nullptr);
  EXPECT_STREQ(surface->GetClassName(), "SurfaceRenderObject");
  EXPECT_EQ(surface->GetImp(), nullptr);
  EXPECT_EQ(DebugOutput(), "");
}

// The count goes 1 (the scene's) to 2 while the render object lives, and back to 1 once Held's
// scope ends.
TEST_F(Builders, RenderObjectHoldsItsModelObjectUntilItGoes) {
  auto* model = new ModelModelObject;
  model->AddRef();  // the scene's own reference
  {
    Held made(builder_.CreateRenderObject(model, nullptr));
    EXPECT_EQ(model->GetRefCount(), 2);
  }
  EXPECT_EQ(model->GetRefCount(), 1);
  // Drops the scene's reference taken above.
  model->Release();
}

// A new symbol definition has no members; AddMember takes a reference on the member, so its count
// goes from 1 (Held's) to 2.
TEST_F(Builders, SymbolDefinitionStartsWithAnEmptyListAndHoldsItsMembers) {
  Held made(builder_.CreateRenderObject(new SymbolDefModelObject, nullptr));
  auto* symbol = dynamic_cast<SymbolDefRenderObject*>(made.object);
  ASSERT_NE(symbol, nullptr);
  EXPECT_TRUE(symbol->Members().empty());
  Held member(builder_.CreatePlainRenderObject());
  symbol->AddMember(member.object);
  ASSERT_EQ(symbol->Members().size(), 1u);
  EXPECT_EQ(member->GetRefCount(), 2);
}

}  // namespace
