#include "model/doll.h"

namespace tolven {

Doll doll;
int32_t current_set = 0;

} // namespace tolven
