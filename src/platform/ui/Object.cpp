/*
 * Free runs BeforeDestruction on the whole object, then deletes it.
 */
#include "ui/Object.h"

void TObject::Free() {
  BeforeDestruction();
  delete this;
}
