#include "validation.h"

#include "tin/zn_tin.h"

namespace zntin {

Verdict ValidateForReport(ZnTIN&) {
  // The surface library's checks are not in this build yet.
  return Verdict{};
}

}  // namespace zntin
