// Root of the framework's class tree.
#pragma once

namespace framework {

class CArchive;
class CDumpContext;

// Run-time class information: the class's name and its base's information.
struct CRuntimeClass {
  const char* className;
  const CRuntimeClass* baseClass;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  // Serialisation, validity check and dump do nothing in this framework.
  virtual void Serialize(CArchive& archive);
  virtual void AssertValid() const;
  virtual void Dump(CDumpContext& context) const;

  bool IsKindOf(const CRuntimeClass* runtimeClass) const;
  static const CRuntimeClass classCObject;
};

}  // namespace framework
