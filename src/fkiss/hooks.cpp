#include "fkiss/hooks.h"

namespace tolven {

FkissHooks fkiss_hooks;

} // namespace tolven
