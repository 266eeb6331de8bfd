#include "model/picture_cel.h"

#include "model/doll.h"

namespace tolven {

// FIXME: the JPEG and run-and-cache decoders are not written yet; the cel stays transparent.
void picture_cel_decode(Doll&, Cel&, const uint8_t*, size_t) {}

} // namespace tolven
