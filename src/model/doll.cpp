#include "model/doll.h"

namespace tolven {

Doll doll;

} // namespace tolven
