/*
 * Runs the surface's own validation and gathers its defect messages into a Verdict.
 */
#include "validation.h"

#include "tin/zn_tin.h"

namespace zntin {

Verdict ValidateForReport(ZnTIN& surface) {
  Verdict verdict;
  surface.ValidateSurface(&verdict.defects);
  return verdict;
}

}  // namespace zntin
